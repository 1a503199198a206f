#!/usr/bin/env bash
# Builds Korvala and opens the app against the local demo suppliers (tools/supplier-sim serves AutoEuro,
# Autopiter and the Autoliga portal on 127.0.0.1 from one demo catalog).
#
# The app runs in a demo profile of its own (HOME and the XDG directories under build/demo-profile:
# settings, cart, portal offer origins, cookie jar, performance log) with a private, unlocked keyring in a
# private D-Bus session that holds the simulator's demo credentials. Nothing of the user's own profile is
# read or written. The cart stays in the demo profile from one run to the next.
#
# Without a display ($DISPLAY and $WAYLAND_DISPLAY empty) it runs one search with korvala-cli instead and
# draws the app's screens to PNG files.
#
# Usage: scripts/demo.sh [ARTICLE]     (the article the terminal search looks for; default OC90)
# KORVALA_BUILD_DIR picks another build directory; KORVALA_DEMO_PROFILE another demo profile.
set -euo pipefail
cd "$(dirname "$0")/.."
article=${1:-OC90}
build=${KORVALA_BUILD_DIR:-build}

bash scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALA_UNITY_BUILD=ON >/dev/null
cmake --build "$build"

profile=$(realpath -m "${KORVALA_DEMO_PROFILE:-$build/demo-profile}")
mkdir -p "$profile/home" "$profile/config" "$profile/data" "$profile/cache"
chmod 700 "$profile"
# Sockets of the keyring live here; a path under /tmp stays well within the length limit of a socket name.
runtime=$(mktemp -d)
chmod 700 "$runtime"
sim_pid=
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The simulator prints NAME=value lines (URLs and accepted credentials) once it listens.
"$build/tools/supplier-sim/supplier-sim" >"$runtime/supplier-sim.out" &
sim_pid=$!
for _ in $(seq 100); do
  grep -q '^PRICES=' "$runtime/supplier-sim.out" && break
  kill -0 "$sim_pid" 2>/dev/null || break
  sleep 0.1
done
sim_value() { sed -n "s/^$1=//p" "$runtime/supplier-sim.out"; }
KORVALA_AUTOEURO_URL=$(sim_value KORVALA_AUTOEURO_URL)
KORVALA_AUTOPITER_URL=$(sim_value KORVALA_AUTOPITER_URL)
KORVALA_AUTOLIGA_URL=$(sim_value KORVALA_AUTOLIGA_URL)
if [ -z "$KORVALA_AUTOEURO_URL" ] || [ -z "$KORVALA_AUTOPITER_URL" ] || [ -z "$KORVALA_AUTOLIGA_URL" ]; then
  echo "demo: supplier-sim did not start" >&2
  exit 1
fi
export KORVALA_AUTOEURO_URL KORVALA_AUTOPITER_URL KORVALA_AUTOLIGA_URL
echo "== Demo suppliers (supplier-sim, pid $sim_pid)"
echo "   AutoEuro  $KORVALA_AUTOEURO_URL"
echo "   Autopiter $KORVALA_AUTOPITER_URL"
echo "   Автолига  $KORVALA_AUTOLIGA_URL"
echo "   Prices and stock change with: kill -USR1 $sim_pid   (then check the cart's freshness)"

export HOME="$profile/home" XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data"
export XDG_CACHE_HOME="$profile/cache" XDG_RUNTIME_DIR="$runtime"
export DEMO_BUILD="$build" DEMO_ARTICLE="$article" DEMO_SCREENSHOTS="$build/demo-screenshots"
export DEMO_AUTOEURO_KEY=$(sim_value AUTOEURO_KEY) DEMO_AUTOPITER_USER_ID=$(sim_value AUTOPITER_USER_ID)
export DEMO_AUTOPITER_PASSWORD=$(sim_value AUTOPITER_PASSWORD) DEMO_AUTOLIGA_LOGIN=$(sim_value AUTOLIGA_LOGIN)
export DEMO_AUTOLIGA_PASSWORD=$(sim_value AUTOLIGA_PASSWORD)

# Runs inside the private D-Bus session: a keyring in the demo profile, the demo credentials, the switches,
# then the app (or, without a display, a terminal search and the screenshots).
demo_session() {
  set -euo pipefail
  # The keyring file is created with this password on the first run and unlocked with it later.
  eval "$(printf 'korvala-demo' | gnome-keyring-daemon --daemonize --unlock --components=secrets)"
  trap 'kill "${GNOME_KEYRING_PID:-}" 2>/dev/null || true' EXIT
  local cli="$DEMO_BUILD/src/cli/korvala-cli"
  "$cli" suppliers --enable autoeuro --enable autopiter --enable autoliga >/dev/null
  printf '%s\n' "$DEMO_AUTOEURO_KEY" | "$cli" credentials set autoeuro-api-key >/dev/null
  printf '%s\n' "$DEMO_AUTOPITER_USER_ID" | "$cli" credentials set autopiter-user-id >/dev/null
  printf '%s\n' "$DEMO_AUTOPITER_PASSWORD" | "$cli" credentials set autopiter-password >/dev/null
  printf '%s\n' "$DEMO_AUTOLIGA_LOGIN" | "$cli" credentials set autoliga-login >/dev/null
  printf '%s\n' "$DEMO_AUTOLIGA_PASSWORD" | "$cli" credentials set autoliga-password >/dev/null
  echo "== Demo profile $(dirname "$HOME"): all three suppliers on, demo credentials in its own keyring"
  "$cli" credentials status

  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    echo "== Opening Korvala; try OC90, W712/75, LX1566, VKBA3643 or 0580453453. Close the window to end the demo."
    "$DEMO_BUILD/src/app/korvala"
    return
  fi

  echo "== No display: one search in the terminal instead"
  echo "== korvala-cli search $DEMO_ARTICLE"
  "$cli" search "$DEMO_ARTICLE"
  echo
  echo "== The app's screens, drawn offscreen"
  rm -rf "$DEMO_SCREENSHOTS"
  mkdir -p "$DEMO_SCREENSHOTS"
  QT_QPA_PLATFORM=offscreen "$DEMO_BUILD/src/app/korvala-screenshots" "$DEMO_SCREENSHOTS" >/dev/null
  echo "Screenshots: $(realpath "$DEMO_SCREENSHOTS") ($(ls "$DEMO_SCREENSHOTS" | wc -l) PNG files)"
}
export -f demo_session
dbus-run-session -- bash -c demo_session
