#pragma once

#include <QString>
#include <QStringList>

// The timing record every search leaves in
// <generic data location>/Logs/Korvala/Korvala-PERFORMANCE.log. Nothing reads it back; it exists
// for whoever investigates a slow search on a device.
namespace PerformanceLog {

// Where the file lives now (the data location is looked up at every write).
[[nodiscard]] QString filePath();

// The file would otherwise grow for the life of the installation. Once a write leaves it larger than
// trimThresholdBytes, it is cut to its newest keptBytesAfterTrim bytes or less, starting at the first
// whole line within them, and put back by an atomic replace: a crash mid-trim leaves the old file, never
// a torn one. A trim that fails is simply tried again after the next write. The lines of the write that
// caused the trim (a whole search's record) are always kept, even beyond keptBytesAfterTrim.
inline constexpr qint64 trimThresholdBytes = qint64(1) << 20;
inline constexpr qint64 keptBytesAfterTrim = trimThresholdBytes / 2;

// A message is cut to this many characters ("…" at the end), so that no single line, such as one quoting
// a supplier's error page, can crowd the earlier records out of the file.
inline constexpr qsizetype messageLimit = 1000;

// Appends "[HH:mm:ss.zzz] message", stamped now, the message cut to messageLimit and its control
// characters written out (TextNormalization::escapedControls), so one message is always one line. The file
// holds every searched article and is kept readable by its owner only (0600). Never fails towards the
// caller: a line that cannot be written is lost. While a Batch is alive the line is kept and written with
// the batch's others.
void append(const QString& message);

// The lines of one search, stamped and shaped as append() does when they are added and written in one go by
// write(). A line added after that (a supplier's run that was not waited for ends late) is written on its
// own. Searches that overlap, one given up and one running, so never mix their lines.
class Record {
public:
    void append(const QString& message);
    void write();

private:
    QByteArray m_lines;
    bool m_written = false;
};

// Keeps the lines appended during its life and writes them in one go when the last batch ends, so a
// search opens the file once instead of a dozen times on the interface thread. Batches nest.
class Batch {
public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
};

} // namespace PerformanceLog
