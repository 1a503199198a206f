/*
 * Turns a SettingsFileReading into the Russian sentences the user sees. One function reports what
 * the read found, the other words a change that was not stored. Neither touches the file or keeps
 * state: both work from the reading and the path they are given, with StoredSettingsKeys supplying
 * the name shown for a key.
 */
#include "suppliers/SettingsFileNotice.h"

#include "model/StoredSettingsKeys.h"

#include <QDir>

namespace SettingsFileNotice {

QString text(const SettingsFileReading& reading, const QString& fileName)
{
    const QString file = QDir::toNativeSeparators(fileName);
    switch (reading.state) {
    case SettingsFileReading::State::clean:
        return {};
    case SettingsFileReading::State::unreadable:
        return QStringLiteral("Файл настроек не удалось прочитать: %1 (%2). Корзина, переключатели "
                              "поставщиков и недавние поиски не показаны, а изменения не сохраняются, "
                              "чтобы не затереть файл.")
            .arg(reading.reason, file);
    case SettingsFileReading::State::partlyDamaged:
        break;
    }
    QStringList touched;
    // Keys that share a user name are reported once, in the order they were found damaged.
    for (const QString& key : reading.damagedKeys) {
        const QString name = StoredSettingsKeys::userName(key);
        if (!touched.contains(name))
            touched.append(name);
    }
    if (reading.unreadableLines > 0)
        touched.append(QStringLiteral("нераспознанные строки: %1").arg(reading.unreadableLines));
    // Both values go into one arg() call, so a "%2" inside the file name is not taken for a
    // placeholder.
    QString text = QStringLiteral("Часть файла настроек не удалось прочитать (%1); повреждены: %2.")
                       .arg(file, touched.join(QStringLiteral(", ")));
    if (reading.cutShort) {
        QStringList missing;
        // A name is listed as soon as one of its keys was not kept: with two keys of one name and
        // only the first kept, the name still appears, once. Keys that were never stored count
        // too, hence "могли пропасть".
        for (const QString& key : StoredSettingsKeys::all()) {
            const QString name = StoredSettingsKeys::userName(key);
            if (!reading.keptKeys.contains(key) && !missing.contains(name))
                missing.append(name);
        }
        text += QStringLiteral(" Файл обрывается на повреждённой строке: записанное после неё потеряно");
        text += missing.isEmpty() ? QStringLiteral(".")
                                  : QStringLiteral(" (могли пропасть: %1).").arg(missing.join(QStringLiteral(", ")));
    }
    text += reading.copyPath.isEmpty()
                ? QStringLiteral(" Копию файла сделать не удалось, поэтому изменения не сохраняются.")
                : QStringLiteral(" Копия файла: %1").arg(QDir::toNativeSeparators(reading.copyPath));
    return text;
}

QString refusedSave(const SettingsFileReading& reading, const QString& fileName)
{
    const QString file = QDir::toNativeSeparators(fileName);
    if (reading.state == SettingsFileReading::State::unreadable)
        return QStringLiteral("Изменение не сохранено: файл настроек не удалось прочитать: %1 (%2).")
            .arg(reading.reason, file);
    // Covers every state but unreadable; SettingsUpdate::apply gets here only with a partly
    // damaged file whose copyPath is empty.
    return QStringLiteral("Изменение не сохранено: файл настроек повреждён, а его копию сделать не удалось "
                          "(%1).")
        .arg(file);
}

} // namespace SettingsFileNotice
