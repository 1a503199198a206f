#include "model/PerformanceLog.h"

#include "model/StateFile.h"
#include "model/TextNormalization.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTime>
#include <algorithm>

Q_LOGGING_CATEGORY(lcPerformanceLog, "korvala.performancelog", QtInfoMsg)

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

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions groupOrOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                   QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                   QFileDevice::WriteOther | QFileDevice::ExeOther;

// Keeps the newest half of the file, from a line boundary on (see trimThresholdBytes), and never less than
// the newest write, which starts at newestWriteStart.
void trim(const QString& path, qint64 newestWriteStart)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const qint64 start = std::min(file.size() - PerformanceLog::keptBytesAfterTrim, newestWriteStart);
    // One byte early, to see whether the kept part begins at a line boundary.
    if (start <= 0 || !file.seek(start - 1))
        return;
    QByteArray tail = file.readAll();
    file.close();
    // Up to the first line feed lies the rest of a line cut at its beginning: drop it, but never into the
    // newest write.
    const qsizetype newestOffset = qsizetype(newestWriteStart - (start - 1));
    const qsizetype firstLineEnd = tail.indexOf('\n');
    tail.remove(0, std::min(firstLineEnd < 0 ? tail.size() : firstLineEnd + 1, newestOffset));
    QSaveFile replaced(path);
    if (!replaced.open(QIODevice::WriteOnly))
        return;
    // Where the platform has no such modes the file is still written, only less private.
    replaced.setPermissions(ownerOnly);
    if (replaced.write(tail) == tail.size())
        replaced.commit();
}

void write(const QByteArray& bytes)
{
    if (bytes.isEmpty() || !StateFile::makeDirectory(logDirectory()))
        return;
    const QString path = PerformanceLog::filePath();
    if (const std::optional<StateFile::Refusal> refused = StateFile::prepareWrite(path)) {
        qCWarning(lcPerformanceLog).noquote()
            << "performance log" << path << "not written:" << StateFile::logText(*refused);
        return;
    }
    if (QFile::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        // A file made before it was kept private is made so now.
        if (file.permissions().testAnyFlags(groupOrOthers))
            file.setPermissions(ownerOnly);
        const qint64 start = file.size();
        const bool written = file.write(bytes) == bytes.size();
        const qint64 size = file.size();
        file.close();
        if (written && size > PerformanceLog::trimThresholdBytes)
            trim(path, start);
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(ownerOnly);
    if (file.write(bytes) == bytes.size())
        file.commit();
}

} // namespace

namespace PerformanceLog {

QString filePath()
{
    return logDirectory() + QLatin1String("/Korvala-PERFORMANCE.log");
}

namespace {

QByteArray stampedLine(const QString& message)
{
    const QString line =
        u'[' + QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1String("] ") +
        TextNormalization::escapedControls(TextNormalization::excerpt(message, messageLimit)) + u'\n';
    return line.toUtf8();
}

void writeOrKeep(const QByteArray& lines)
{
    if (openBatches > 0)
        pending += lines;
    else
        write(lines);
}

} // namespace

void append(const QString& message)
{
    writeOrKeep(stampedLine(message));
}

void Record::append(const QString& message)
{
    if (m_written)
        writeOrKeep(stampedLine(message));
    else
        m_lines += stampedLine(message);
}

void Record::write()
{
    if (m_written)
        return;
    m_written = true;
    writeOrKeep(std::exchange(m_lines, {}));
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
