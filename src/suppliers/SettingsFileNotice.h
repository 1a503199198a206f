#pragma once

#include "suppliers/SettingsFileFormat.h"

#include <QString>

// The Russian text that tells the user what the last read of the settings file found: nothing for a
// clean file; for an unreadable one why, and that nothing of it is shown or written; for a partly
// damaged one which stored things it touched, where the file's copy is, and whether it was cut short.
namespace SettingsFileNotice {

[[nodiscard]] QString text(const SettingsFileReading& reading, const QString& fileName);

// The start of every save refused because the file could not be read, or because its damaged bytes
// could not be copied aside first.
[[nodiscard]] QString refusedSave(const SettingsFileReading& reading, const QString& fileName);

} // namespace SettingsFileNotice
