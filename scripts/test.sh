#!/usr/bin/env bash
# Installs what the build needs, builds everything and runs every test with CTest, in four trees:
# - build: the app, the command line, the simulators, tests and benchmarks. The credential-store tests need
#   a Secret Service: they run inside a private D-Bus session with an unlocked gnome-keyring; QML runs on
#   the offscreen platform.
# - build-fuzz: the parsers of outside and stored input built with clang under libFuzzer and the sanitizers
#   (parser sources only); each fuzz target runs for a few seconds as a CTest test (label "fuzz");
#   scripts/fuzz.sh runs them longer.
# - build-arm64: the Linux phones' build (Debian 12 arm64, cross-compiled with the arm64 preset) and every
#   test on it under qemu's user-mode emulator, the real window under Xvfb and the arm64 package included.
# - build-sanitizers: everything again with AddressSanitizer, UndefinedBehaviorSanitizer and
#   LeakSanitizer, every test under them (scripts/sanitizers.sh).
# KORVALA_SKIP_ARM64=1 and KORVALA_SKIP_SANITIZERS=1 leave those trees out for a quicker local run.
# The whole trees are compiled in batches (KORVALA_UNITY_BUILD), which halves the compiler's time.
set -euo pipefail
cd "$(dirname "$0")/.."

arm64=1
[ "${KORVALA_SKIP_ARM64:-0}" != 1 ] || arm64=0
sanitizers=1
[ "${KORVALA_SKIP_SANITIZERS:-0}" != 1 ] || sanitizers=0

started=$SECONDS
phase() { echo "== test.sh: $1 ($(( (SECONDS - started) / 60 )) min $(( (SECONDS - started) % 60 )) s in)"; }

phase "installing packages"
if [ "$arm64" = 1 ]; then bash scripts/install-deps.sh arm64; else bash scripts/install-deps.sh; fi

phase "building build/"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALA_UNITY_BUILD=ON >/dev/null
cmake --build build
phase "building build-fuzz/"
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALA_BUILD_FUZZERS=ON \
  -DKORVALA_BUILD_TESTS=OFF -DKORVALA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz --target korvala_fuzzers

export QT_QPA_PLATFORM=offscreen
status=0
phase "testing build/"
dbus-run-session -- bash scripts/with-keyring.sh ctest --test-dir build --output-on-failure "$@" || status=$?
phase "fuzzing build-fuzz/"
ctest --test-dir build-fuzz/fuzz --output-on-failure "$@" || status=$?
if [ "$arm64" = 1 ]; then
  phase "building build-arm64/"
  cmake --preset arm64 >/dev/null
  cmake --build --preset arm64
  phase "testing build-arm64/ under qemu"
  dbus-run-session -- bash scripts/with-keyring.sh ctest --test-dir build-arm64 --output-on-failure "$@" ||
    status=$?
fi
if [ "$sanitizers" = 1 ]; then
  phase "building and testing build-sanitizers/"
  bash scripts/sanitizers.sh "$@" || status=$?
fi
phase "done, exit $status"
exit "$status"
