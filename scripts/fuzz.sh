#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (tree build-fuzz) and runs each one for a while, default 60 s
# each. Any crash, leak, sanitizer report or broken property stops that target, leaves the input under
# build-fuzz/artifacts/ and fails the run. Full logs: build-fuzz/logs/<target>.log.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true

bash scripts/install-deps.sh
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALA_BUILD_FUZZERS=ON \
  -DKORVALA_BUILD_TESTS=OFF -DKORVALA_BUILD_BENCHMARKS=OFF >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/*Fuzzer.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
cmake --build build-fuzz --target "${targets[@]}"

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1
mkdir -p build-fuzz/logs build-fuzz/artifacts
failed=()
for target in "${targets[@]}"; do
  corpus="build-fuzz/corpus/$target"
  log="build-fuzz/logs/$target.log"
  mkdir -p "$corpus"
  echo "== $target ($seconds s)"
  if "build-fuzz/fuzz/$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
      -artifact_prefix="build-fuzz/artifacts/$target-" "$corpus" "fuzz/seeds/$target" >"$log" 2>&1; then
    grep -E '^#[0-9]+[[:space:]]+DONE' "$log" || tail -n 1 "$log"
  else
    failed+=("$target")
    tail -n 60 "$log"
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing failed: ${failed[*]}" >&2
  exit 1
fi
