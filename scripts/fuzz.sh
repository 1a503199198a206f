#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for a while (default 60 s each).
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

bash scripts/install-deps.sh
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALA_BUILD_FUZZERS=ON \
  -DKORVALA_BUILD_TESTS=OFF -DKORVALA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz --target AutoEuroResponseFuzzer SupplierOfferJsonFuzzer DecimalTextFuzzer

for target in AutoEuroResponseFuzzer SupplierOfferJsonFuzzer DecimalTextFuzzer; do
  corpus="build-fuzz/corpus/$target"
  mkdir -p "$corpus"
  echo "== $target ($seconds s)"
  "build-fuzz/fuzz/$target" -max_total_time="$seconds" -max_len=65536 "$corpus" "fuzz/seeds/$target" 2>&1 | tail -n 3
done
