#pragma once

class SupplierPreferences;

// Says on standard error what the settings file's last read could not read. True when nothing of it
// could be read: the command then stops with CliExit::failed instead of showing an empty cart or every
// supplier off.
[[nodiscard]] bool reportUnreadableSettings(const SupplierPreferences& preferences);
