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

export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
# LeakSanitizer stops the process's threads through ptrace at exit; a container that forbids ptrace makes it
# fail every test. There the leak check is left out, and said so, rather than every test failing.
leaks=1
if ASAN_OPTIONS=detect_leaks=1 build-sanitizers/tests/tst_model 2>&1 | grep -q 'LeakSanitizer has encountered a fatal error'; then
  echo "sanitizers: LeakSanitizer cannot run here (ptrace not permitted); leak detection is off" >&2
  leaks=0
fi
export ASAN_OPTIONS=detect_leaks=$leaks:abort_on_error=1:detect_stack_use_after_return=1
dbus-run-session -- bash scripts/with-keyring.sh ctest --test-dir build-sanitizers --output-on-failure "$@"
