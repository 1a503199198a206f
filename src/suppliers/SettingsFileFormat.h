#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>

// A value of the settings file that does not read as it was written (a quote gone, a line cut short,
// a broken escape): its text after "key=", as it stands in the file. The store hands it out in place
// of the value, and writes it back byte for byte until its key is given a new value, so a save of
// something else never turns the damage into a wrong value.
struct DamagedSetting {
    QByteArray text;

    friend bool operator==(const DamagedSetting&, const DamagedSetting&) = default;
};
Q_DECLARE_METATYPE(DamagedSetting)

// What the last read of a settings file found.
struct SettingsFileReading {
    enum class State {
        clean,
        // Some lines did not read; the others did, and the file's bytes were copied aside first.
        partlyDamaged,
        // Nothing of it reads (not a file, no permission, not a settings file): the store shows nothing
        // and refuses every write, which would replace what it could not read.
        unreadable,
    };
    State state = State::clean;
    // For an unreadable file: why, in Russian ("это не файл").
    QString reason;
    // Keys whose value did not read as written.
    QStringList damagedKeys;
    // Lines that are neither a section nor a key.
    int unreadableLines = 0;
    // The file ends inside a damaged line: whatever followed it is gone.
    bool cutShort = false;
    // For a file cut short, the keys it still has.
    QStringList keptKeys;
    // Where the damaged file's bytes were copied; empty when the copy could not be made.
    QString copyPath;
};

// The settings file as this app keeps it: the INI text QSettings writes (files of Qt's IniFormat read
// and are written back the same), read line by line, so that damage stays on its line instead of
// swallowing the lines after it, and a value is either what was written or a DamagedSetting.
namespace SettingsFileFormat {

// Registered with QSettings on first use. The file keeps Qt's name for it (".conf").
[[nodiscard]] QSettings::Format format();

// The application's settings store: this format wherever the store is a file of ours, the platform's
// own store elsewhere (the registry, Apple's preferences).
[[nodiscard]] std::unique_ptr<QSettings> openApplicationStore();

// What the store's last read of its file found; call after sync(). A store of another format reads
// as clean, as does a file that does not exist.
[[nodiscard]] SettingsFileReading lastReading(const QSettings& store);

// The damaged value behind a stored variant, or null for a value that read.
[[nodiscard]] const DamagedSetting* damaged(const QVariant& stored);

} // namespace SettingsFileFormat
