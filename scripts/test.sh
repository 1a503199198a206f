#!/usr/bin/env bash
# Installs what the build needs, builds everything and runs every test with CTest.
# The credential-store tests need a Secret Service: they run inside a private D-Bus session with an
# unlocked gnome-keyring; QML runs on the offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build

export QT_QPA_PLATFORM=offscreen
dbus-run-session -- bash scripts/with-keyring.sh ctest --test-dir build --output-on-failure "$@"
