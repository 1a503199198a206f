#pragma once

#include <QString>
#include <QUrl>

// The build settings of the application. Each value is the CMake cache variable of the same name,
// unless the environment variable of that name is set (development, tests, demo, benchmarks).
namespace BuildSettings {

[[nodiscard]] QString autoEuroUrl();
[[nodiscard]] QString autopiterUrl();
[[nodiscard]] QString autopiterNamespace();
[[nodiscard]] QString autoligaUrl();
[[nodiscard]] QString bundleId();

// Credentials never travel in clear text: plain http is accepted for a loopback host only.
[[nodiscard]] bool isAllowedSupplierUrl(const QUrl& url);

} // namespace BuildSettings

namespace BuildSettings {
// Names the application for the settings store and the data locations; both executables call this first.
void applyApplicationIdentity();
} // namespace BuildSettings
