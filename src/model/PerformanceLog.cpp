#include "model/PerformanceLog.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTime>

namespace {

QString logDirectory()
{
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    const QString base = locations.isEmpty() ? QDir::tempPath() : locations.constFirst();
    return base + QLatin1String("/Logs/Korvala");
}

// Lines of the open batches; everything runs on the interface thread.
int openBatches = 0;
QByteArray pending;

// Keeps the newest half of the file, from a line boundary on (see trimThresholdBytes).
void trim(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(file.size() - PerformanceLog::keptBytesAfterTrim))
        return;
    QByteArray tail = file.readAll();
    file.close();
    // The byte before the tail is unknown, so its first line may be a partial one: drop it.
    const qsizetype firstLineEnd = tail.indexOf('\n');
    tail.remove(0, firstLineEnd < 0 ? tail.size() : firstLineEnd + 1);
    QSaveFile replaced(path);
    if (replaced.open(QIODevice::WriteOnly) && replaced.write(tail) == tail.size())
        replaced.commit();
}

void write(const QByteArray& bytes)
{
    if (bytes.isEmpty() || !QDir().mkpath(logDirectory()))
        return;
    const QString path = PerformanceLog::filePath();
    if (QFile::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        file.write(bytes);
        const qint64 size = file.size();
        file.close();
        if (size > PerformanceLog::trimThresholdBytes)
            trim(path);
        return;
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        file.commit();
}

} // namespace

namespace PerformanceLog {

QString filePath()
{
    return logDirectory() + QLatin1String("/Korvala-PERFORMANCE.log");
}

void append(const QString& message)
{
    const QString line = u'[' + QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) +
                         QLatin1String("] ") + message + u'\n';
    if (openBatches > 0)
        pending += line.toUtf8();
    else
        write(line.toUtf8());
}

Batch::Batch()
{
    ++openBatches;
}

Batch::~Batch()
{
    if (--openBatches == 0)
        write(std::exchange(pending, {}));
}

} // namespace PerformanceLog
