#!/usr/bin/env bash
# Builds Korvala and runs one search against the local demo suppliers (tools/supplier-sim), in a
# throw-away profile and a throw-away keyring.
# Usage: scripts/demo.sh [ARTICLE]      (KORVALA_BUILD_DIR picks another build directory)
set -euo pipefail
cd "$(dirname "$0")/.."
article=${1:-OC90}
build=${KORVALA_BUILD_DIR:-build}

bash scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"

profile=$(mktemp -d)
sim_pid=
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; fi
  rm -rf "$profile"
}
trap cleanup EXIT
export HOME="$profile" XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data"

# The simulator prints NAME=value lines (base URL, accepted key) once it listens on 127.0.0.1.
"$build/tools/supplier-sim/supplier-sim" >"$profile/supplier-sim.out" &
sim_pid=$!
for _ in $(seq 100); do
  grep -q '^AUTOEURO_KEY=' "$profile/supplier-sim.out" && break
  kill -0 "$sim_pid" 2>/dev/null || break
  sleep 0.1
done
KORVALA_AUTOEURO_URL=$(sed -n 's/^KORVALA_AUTOEURO_URL=//p' "$profile/supplier-sim.out")
AUTOEURO_KEY=$(sed -n 's/^AUTOEURO_KEY=//p' "$profile/supplier-sim.out")
if [ -z "$KORVALA_AUTOEURO_URL" ] || [ -z "$AUTOEURO_KEY" ]; then
  echo "demo: supplier-sim did not start" >&2
  exit 1
fi
export KORVALA_AUTOEURO_URL AUTOEURO_KEY KORVALA_CLI="$build/src/cli/korvala-cli"
echo "== AutoEuro simulator at $KORVALA_AUTOEURO_URL"

# Runs inside the throw-away keyring, which the credentials need (a Secret Service on this machine).
demo_steps() {
  set -euo pipefail
  echo "== korvala-cli suppliers --enable autoeuro"
  "$KORVALA_CLI" suppliers --enable autoeuro
  echo
  echo "== korvala-cli credentials set autoeuro-api-key (the simulator's demo key, from standard input)"
  printf '%s\n' "$AUTOEURO_KEY" | "$KORVALA_CLI" credentials set autoeuro-api-key
  echo
  echo "== korvala-cli search $1"
  "$KORVALA_CLI" search "$1"
  echo
  echo "== performance log"
  cat "$XDG_DATA_HOME/Logs/Korvala/Korvala-PERFORMANCE.log"
}
export -f demo_steps
dbus-run-session -- bash scripts/with-keyring.sh bash -c 'demo_steps "$1"' demo "$article"
