#pragma once

#include <QString>

// A directory in which nothing can be written, made by the strongest means the test process has: the
// owner's write bit for an ordinary user; for root, whom modes do not stop, the immutable attribute.
// Restored when the object ends. active() is false where neither works; the test then skips.
class ReadOnlyDirectory {
public:
    explicit ReadOnlyDirectory(QString path);
    ~ReadOnlyDirectory();
    ReadOnlyDirectory(const ReadOnlyDirectory&) = delete;
    ReadOnlyDirectory& operator=(const ReadOnlyDirectory&) = delete;

    [[nodiscard]] bool active() const { return m_active; }

private:
    QString m_path;
    bool m_immutable = false;
    bool m_active = false;
};

// A small tmpfs mounted over an empty directory and filled to the last byte, so that every write
// fails with "no space left" as on a full phone. Needs the right to mount (root in CI); active() is
// false otherwise. Files put there before fill() stay readable.
class FullDirectory {
public:
    explicit FullDirectory(QString path);
    ~FullDirectory();
    FullDirectory(const FullDirectory&) = delete;
    FullDirectory& operator=(const FullDirectory&) = delete;

    [[nodiscard]] bool active() const { return m_mounted; }
    // Fills the rest of the file system; call after the files the test needs are in place.
    void fill();

private:
    QString m_path;
    bool m_mounted = false;
};
