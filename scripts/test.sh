#!/usr/bin/env bash
# Installs what the build needs, builds everything and runs every test with CTest.
# The credential-store tests need a Secret Service: they run inside a private D-Bus session with an
# unlocked gnome-keyring; QML runs on the offscreen platform.
# The parsers of outside and stored input are also built with clang under libFuzzer and the sanitizers
# (tree build-fuzz, parser sources only) and each fuzz target runs for a few seconds as a CTest test
# (label "fuzz"); scripts/fuzz.sh runs them longer. Then everything is built again with AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer (build-sanitizers) and every test runs under them
# (scripts/sanitizers.sh); KORVALA_SKIP_SANITIZERS=1 leaves that out for a quicker local run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALA_BUILD_FUZZERS=ON \
  -DKORVALA_BUILD_TESTS=OFF -DKORVALA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz --target korvala_fuzzers

export QT_QPA_PLATFORM=offscreen
status=0
dbus-run-session -- bash scripts/with-keyring.sh ctest --test-dir build --output-on-failure "$@" || status=$?
ctest --test-dir build-fuzz/fuzz --output-on-failure "$@" || status=$?
if [ "${KORVALA_SKIP_SANITIZERS:-0}" != 1 ]; then
  bash scripts/sanitizers.sh "$@" || status=$?
fi
exit "$status"
