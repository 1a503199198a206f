#!/usr/bin/env bash
# Builds everything with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer (the "sanitizers"
# preset of CMakePresets.json, in build-sanitizers/) and runs every test under them, as scripts/test.sh
# does (private D-Bus session, throw-away keyring, offscreen Qt). Any sanitizer report fails the run.
# Usage: scripts/sanitizers.sh [ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset sanitizers >/dev/null
cmake --build --preset sanitizers
dbus-run-session -- bash scripts/with-keyring.sh ctest --preset sanitizers "$@"
