#!/usr/bin/env bash
# The large-cart benchmark (bench/CartBenchmark.cpp): the app's start with a 2,000-item cart and 2,000 adds
# of one korvala-cli search, in a private D-Bus session with a throw-away keyring for the simulator's key.
# Builds what it runs first only when that is out of date.
# Usage: bash bench/cart.sh [korvala-cart-bench options]      (KORVALA_BUILD_DIR picks the build directory)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KORVALA_BUILD_DIR:-build}
source bench/build-if-stale.sh
build_if_stale "$build" korvala-cart-bench korvala korvala-cli supplier-sim
QT_QPA_PLATFORM=offscreen dbus-run-session -- bash scripts/with-keyring.sh "$build/bench/korvala-cart-bench" "$@" 2>&1 \
  | grep -v -e '^dbus-daemon'
