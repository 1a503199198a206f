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
    if (!QDir().mkpath(logDirectory()))
        return;
    const QByteArray bytes = line.toUtf8();
    const QString path = filePath();
    if (QFile::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(bytes);
        return;
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        file.commit();
}

} // namespace PerformanceLog
