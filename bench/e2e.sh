#!/usr/bin/env bash
# The end-to-end search benchmark (bench/EndToEndBenchmark.cpp) at 5,000 and 50,000 offers with 100 ms per
# request, in a private D-Bus session with a throw-away keyring for the simulator's demo credentials.
# Builds the benchmark and the simulator first only when they are out of date.
# Usage: bash bench/e2e.sh [korvala-e2e-bench options]      (KORVALA_BUILD_DIR picks the build directory)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KORVALA_BUILD_DIR:-build}
source bench/build-if-stale.sh
build_if_stale "$build" korvala-e2e-bench supplier-sim
dbus-run-session -- bash scripts/with-keyring.sh "$build/bench/korvala-e2e-bench" "$@" 2>&1 \
  | grep -v -e '^dbus-daemon' -e 'KV_PORTAL_'
