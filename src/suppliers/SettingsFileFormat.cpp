#include "suppliers/SettingsFileFormat.h"

#include "suppliers/IniSyntax.h"
#include "suppliers/PrivateCopy.h"

#include <QCoreApplication>
#include <QFileDevice>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace {

QMutex readingsMutex;
QHash<QString, SettingsFileReading>& readings()
{
    static QHash<QString, SettingsFileReading> byFile;
    return byFile;
}

QString fileKey(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

void record(const QString& path, SettingsFileReading reading)
{
    if (path.isEmpty())
        return;
    const QMutexLocker locker(&readingsMutex);
    readings().insert(fileKey(path), std::move(reading));
}

QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
        --end;
    return text.sliced(begin, end - begin);
}

const QString generalSection = QStringLiteral("General");

bool readFile(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray bytes = device.readAll();
    const auto* file = qobject_cast<QFileDevice*>(&device);
    const QString path = file ? file->fileName() : QString();

    SettingsFileReading reading;
    QString section;
    int lines = 0;
    int recognised = 0;
    bool lastLineDamaged = false;
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView line = trimmed(QByteArrayView(bytes).sliced(at, end - at));
        at = end + 1;
        lastLineDamaged = false;
        if (line.isEmpty() || line.front() == ';' || line.front() == '#')
            continue;
        ++lines;
        if (line.front() == '[') {
            const std::optional<QString> name =
                line.back() == ']' ? IniSyntax::unescapedKey(line.sliced(1, line.size() - 2)) : std::nullopt;
            if (!name) {
                ++reading.unreadableLines;
                lastLineDamaged = true;
                continue;
            }
            ++recognised;
            // "[General]" holds the keys without a section; a section of that name is written "%General".
            section = line.sliced(1, line.size() - 2) == QByteArrayView("General") ? QString() : *name;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        const std::optional<QString> key =
            equals > 0 ? IniSyntax::unescapedKey(trimmed(line.first(equals))) : std::nullopt;
        if (!key) {
            ++reading.unreadableLines;
            lastLineDamaged = true;
            continue;
        }
        ++recognised;
        const QString fullKey = section.isEmpty() ? *key : section + u'/' + *key;
        const QByteArrayView text = trimmed(line.sliced(equals + 1));
        if (std::optional<QVariant> value = IniSyntax::decodedValue(text)) {
            map.insert(fullKey, std::move(*value));
            reading.damagedKeys.removeAll(fullKey);
        } else {
            map.insert(fullKey, QVariant::fromValue(DamagedSetting{text.toByteArray()}));
            if (!reading.damagedKeys.contains(fullKey))
                reading.damagedKeys.append(fullKey);
            lastLineDamaged = true;
        }
    }

    // Random bytes, another program's binary file: hardly a line reads as a section or a key. Nothing
    // of it is shown, and the store refuses to write over it.
    if (lines > 0 && recognised * 2 < lines) {
        map.clear();
        reading.state = SettingsFileReading::State::unreadable;
        reading.reason = QStringLiteral("это не файл настроек");
        record(path, std::move(reading));
        return false;
    }
    if (!reading.damagedKeys.isEmpty() || reading.unreadableLines > 0) {
        reading.state = SettingsFileReading::State::partlyDamaged;
        reading.cutShort = lastLineDamaged && !bytes.endsWith('\n');
        // The file's own bytes go aside before anything is written over them.
        const QString copy = PrivateCopy::contentNamedPath(path, bytes);
        if (!path.isEmpty() && PrivateCopy::write(copy, bytes))
            reading.copyPath = copy;
    }
    record(path, std::move(reading));
    return true;
}

bool writeFile(QIODevice& device, const QSettings::SettingsMap& map)
{
    // Sections in order, the keys without one first under [General], as Qt writes them.
    QMap<QString, QList<std::pair<QString, const QVariant*>>> sections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(u'/');
        const QString section = slash < 0 ? QString() : it.key().left(slash);
        const QString key = slash < 0 ? it.key() : it.key().mid(slash + 1);
        sections[section].append({key, &it.value()});
    }
    QByteArray out;
    bool first = true;
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        if (!first)
            out += '\n';
        first = false;
        out += '[';
        if (section.key().isEmpty())
            out += "General";
        else if (section.key() == generalSection)
            out += "%General";
        else
            out += IniSyntax::escapedKey(section.key());
        out += "]\n";
        for (const auto& [key, value] : *section) {
            out += IniSyntax::escapedKey(key);
            out += '=';
            if (const DamagedSetting* damaged = SettingsFileFormat::damaged(*value))
                out += damaged->text;
            else
                out += IniSyntax::encodedValue(*value);
            out += '\n';
        }
    }
    return device.write(out) == out.size();
}

} // namespace

namespace SettingsFileFormat {

QSettings::Format format()
{
    static const QSettings::Format registered =
        QSettings::registerFormat(QStringLiteral("conf"), readFile, writeFile, Qt::CaseSensitive);
    return registered;
}

std::unique_ptr<QSettings> openApplicationStore()
{
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    return std::make_unique<QSettings>();
#else
    return std::make_unique<QSettings>(format(), QSettings::UserScope, QCoreApplication::organizationName(),
                                       QCoreApplication::applicationName());
#endif
}

SettingsFileReading lastReading(const QSettings& store)
{
    SettingsFileReading reading;
    const QString path = store.fileName();
    if (path.isEmpty() || QFileInfo(path).isRelative())
        return reading;
    const QFileInfo file(path);
    if (file.exists() && !file.isFile()) {
        reading.state = SettingsFileReading::State::unreadable;
        reading.reason = QStringLiteral("это не файл");
        return reading;
    }
    if (file.exists() && !file.isReadable()) {
        reading.state = SettingsFileReading::State::unreadable;
        reading.reason = QStringLiteral("нет прав на чтение");
        return reading;
    }
    // Qt reads no file that is missing or empty, and such a file holds nothing that could be damaged.
    if (store.format() != format() || !file.exists() || file.size() == 0)
        return reading;
    const QMutexLocker locker(&readingsMutex);
    return readings().value(fileKey(path));
}

const DamagedSetting* damaged(const QVariant& stored)
{
    if (stored.metaType() != QMetaType::fromType<DamagedSetting>())
        return nullptr;
    return static_cast<const DamagedSetting*>(stored.constData());
}

} // namespace SettingsFileFormat
