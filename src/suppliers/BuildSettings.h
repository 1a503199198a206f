#pragma once

#include "model/SupplierTable.h"

#include <QString>
#include <QUrl>

// The build settings of the application. Each value is the CMake cache variable of the same name,
// unless the environment variable of that name is set (development, tests, demo, benchmarks).
namespace BuildSettings {

// The setting of this name; empty for a name the build does not know.
[[nodiscard]] QString value(const char* name);
// The supplier's address: the setting its table row names.
[[nodiscard]] QString supplierUrl(SupplierKind kind);
[[nodiscard]] QString bundleId();

// Credentials never travel in clear text: plain http is accepted for a loopback host only.
[[nodiscard]] bool isAllowedSupplierUrl(const QUrl& url);

} // namespace BuildSettings

namespace BuildSettings {
// Names the application for the settings store and the data locations; both executables call this first.
void applyApplicationIdentity();
} // namespace BuildSettings
