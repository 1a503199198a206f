/*
 * Gives QSettings an INI-like text format that carries values it cannot decode through a load and
 * a save. readFile fills the settings map, wraps such values in DamagedSetting, has the damaged
 * file copied aside and records a SettingsFileReading under the file's absolute path; writeFile
 * puts the wrapped text back unchanged. The reader callback can return only a bool, so the details
 * travel through a process-wide table behind a mutex. lastReading looks there after checking the
 * file as it is on disk now.
 */
#include "suppliers/SettingsFileFormat.h"

#include "suppliers/IniSyntax.h"
#include "suppliers/PrivateCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <algorithm>

namespace {

QMutex readingsMutex;
QHash<QString, SettingsFileReading>& readings()
{
    static QHash<QString, SettingsFileReading> byFile;
    return byFile;
}

// record gets the device's file name and lastReading the store's; making both absolute lets them
// meet at one key.
QString fileKey(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

void record(const QString& path, SettingsFileReading reading)
{
    // A device that is not a QFileDevice leaves readFile with an empty path, and its reading has
    // no key to be kept under.
    if (path.isEmpty())
        return;
    const QMutexLocker locker(&readingsMutex);
    readings().insert(fileKey(path), std::move(reading));
}

// Returns a view into the same bytes, without copying. A carriage return is dropped only at the
// end, so CRLF files read like LF ones.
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

// An earlier copy of the file, beside it, that holds every one of these lines; empty when there is none.
QString copyHolding(const QString& path, const QList<QByteArrayView>& lines)
{
    const QFileInfo file(path);
    const QDir folder = file.absoluteDir();
    const QFileInfoList copies =
        folder.entryInfoList({file.fileName() + QStringLiteral(".unreadable-*")}, QDir::Files, QDir::Time);
    // The newest few are enough: the damage that is kept is the latest.
    for (qsizetype i = 0; i < std::min<qsizetype>(copies.size(), 8); ++i) {
        const QFileInfo& candidate = copies[i];
        // The size limit bounds what is read into memory. A skipped candidate still counts towards
        // the eight.
        if (candidate.isSymLink() || candidate.size() > 64 * 1024 * 1024)
            continue;
        QFile in(candidate.absoluteFilePath());
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const QByteArray held = in.readAll();
        if (std::all_of(lines.cbegin(), lines.cend(),
                        [&held](QByteArrayView line) { return held.contains(line); }))
            return candidate.absoluteFilePath();
    }
    return {};
}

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
    // These views point into bytes, which therefore must stay alive and unchanged until
    // copyHolding has used them.
    QList<QByteArrayView> damagedLines;
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView line = trimmed(QByteArrayView(bytes).sliced(at, end - at));
        at = end + 1;
        // Reset for blank and comment lines too, so after the loop the flag speaks of the file's
        // very last line and not of the last damaged one.
        lastLineDamaged = false;
        if (line.isEmpty() || line.front() == ';' || line.front() == '#')
            continue;
        ++lines;
        if (line.front() == '[') {
            // A lone "[" fails the test for a closing bracket, so the slice length never becomes
            // negative.
            const std::optional<QString> name =
                line.back() == ']' ? IniSyntax::unescapedKey(line.sliced(1, line.size() - 2)) : std::nullopt;
            if (!name) {
                ++reading.unreadableLines;
                lastLineDamaged = true;
                damagedLines.append(line);
                continue;
            }
            ++recognised;
            // "[General]" holds the keys without a section; a section of that name is written "%General".
            section = line.sliced(1, line.size() - 2) == QByteArrayView("General") ? QString() : *name;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // Without "=" the index is -1, and a line that starts with "=" gives 0: neither has a key,
        // and both count as unreadable.
        const std::optional<QString> key =
            equals > 0 ? IniSyntax::unescapedKey(trimmed(line.first(equals))) : std::nullopt;
        if (!key) {
            ++reading.unreadableLines;
            lastLineDamaged = true;
            damagedLines.append(line);
            continue;
        }
        ++recognised;
        const QString fullKey = section.isEmpty() ? *key : section + u'/' + *key;
        const QByteArrayView text = trimmed(line.sliced(equals + 1));
        // The last line of a key wins: a readable value after a damaged one replaces it in the map
        // and takes the key off the damaged list.
        if (std::optional<QVariant> value = IniSyntax::decodedValue(text)) {
            map.insert(fullKey, std::move(*value));
            reading.damagedKeys.removeAll(fullKey);
        } else {
            // The line still counts as recognised, since its key was read. The raw text is copied
            // because the view ends with bytes, while the map lives on.
            map.insert(fullKey, QVariant::fromValue(DamagedSetting{text.toByteArray()}));
            if (!reading.damagedKeys.contains(fullKey))
                reading.damagedKeys.append(fullKey);
            lastLineDamaged = true;
            damagedLines.append(line);
        }
    }

    // Random bytes, another program's binary file: hardly a line reads as a section or a key. Nothing
    // of it is shown, and the store refuses to write over it.
    if (lines > 0 && recognised * 2 < lines) {
        // With 10 lines, 4 recognised ones give 8 < 10 and the file is rejected; 5 give 10 and it
        // is read. Entries may already be in the map by now, hence the clearing. Returning false
        // makes QSettings report a format error.
        map.clear();
        reading.state = SettingsFileReading::State::unreadable;
        reading.reason = QStringLiteral("это не файл настроек");
        record(path, std::move(reading));
        return false;
    }
    if (!reading.damagedKeys.isEmpty() || reading.unreadableLines > 0) {
        reading.state = SettingsFileReading::State::partlyDamaged;
        // A file that ends in "foo" without a newline counts as cut short; with a newline after
        // "foo" it is only partly damaged.
        reading.cutShort = lastLineDamaged && !bytes.endsWith('\n');
        if (reading.cutShort)
            reading.keptKeys = map.keys();
        // The file's own bytes go aside before anything is written over them, unless an earlier copy
        // already holds every damaged line: the damage is written back as it was with every save of
        // something else, and each of those saves would otherwise leave one more copy.
        if (!path.isEmpty()) {
            reading.copyPath = copyHolding(path, damagedLines);
            // The name made here matches the pattern copyHolding searches for, so the next reading
            // finds this copy. If nothing is found and the write fails, copyPath stays empty.
            const QString copy = PrivateCopy::contentNamedPath(path, bytes);
            if (reading.copyPath.isEmpty() && PrivateCopy::write(copy, bytes))
                reading.copyPath = copy;
        }
    }
    // Undamaged readings are recorded too, so a good reading replaces the record of an earlier
    // damaged one.
    record(path, std::move(reading));
    return true;
}

// Writes only what the map holds; comments and unreadable lines of the file never entered it.
bool writeFile(QIODevice& device, const QSettings::SettingsMap& map)
{
    // Sections in order, the keys without one first under [General], as Qt writes them.
    QMap<QString, QList<std::pair<QString, const QVariant*>>> sections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Only the first slash divides: "a/b/c" becomes key "b/c" in section "a", and readFile
        // joins them to the same full key. A key without a slash gets the empty section, which
        // sorts first.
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
            // The text was never decoded, so encoding it here would change it; it goes out as it
            // was read.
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
    // The static makes registration happen once per process; later calls return the same format
    // value, which lastReading relies on when it compares formats.
    static const QSettings::Format registered =
        QSettings::registerFormat(QStringLiteral("conf"), readFile, writeFile, Qt::CaseSensitive);
    return registered;
}

std::unique_ptr<QSettings> openApplicationStore()
{
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    return std::make_unique<QSettings>();
#else
    // The file's location is built from the organization and application names, so both must be
    // set before this call.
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
    // What is on disk now comes before the recorded reading, which may date from before the file
    // was replaced or lost its read permission.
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
    // A file that readFile has not yet recorded in this process yields a default-constructed
    // reading.
    return readings().value(fileKey(path));
}

const DamagedSetting* damaged(const QVariant& stored)
{
    if (stored.metaType() != QMetaType::fromType<DamagedSetting>())
        return nullptr;
    // The pointer leads into the variant's own storage: it is valid only while that variant lives
    // and is not changed.
    return static_cast<const DamagedSetting*>(stored.constData());
}

} // namespace SettingsFileFormat
