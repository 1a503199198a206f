#pragma once

#include <QByteArray>
#include <QString>

// Counts the times a file is replaced, from the kernel's own notifications (inotify on Linux): QSettings
// writes its file by renaming a finished copy over it, so each write of the settings store is one
// replacement, however fast they follow one another. active() is false where the notifications cannot
// be had; the test then skips.
class FileReplacements {
public:
    explicit FileReplacements(const QString& path);
    ~FileReplacements();
    FileReplacements(const FileReplacements&) = delete;
    FileReplacements& operator=(const FileReplacements&) = delete;

    [[nodiscard]] bool active() const { return m_descriptor >= 0; }
    // Replacements since the object was made.
    [[nodiscard]] int count();

private:
    int m_descriptor = -1;
    QByteArray m_name;
    int m_count = 0;
};
