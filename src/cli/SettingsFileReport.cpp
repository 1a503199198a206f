/*
 * Prints any read warning, but the result depends on the store alone, so a readable store can
 * still warn.
 */
#include "cli/SettingsFileReport.h"

#include "suppliers/SupplierPreferences.h"

#include <cstdio>

bool reportUnreadableSettings(const SupplierPreferences& preferences)
{
    if (!preferences.readWarning().isEmpty())
        std::fprintf(stderr, "korvala-cli: %s\n", preferences.readWarning().toLocal8Bit().constData());
    return preferences.isStoreUnreadable();
}
