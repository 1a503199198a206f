#!/usr/bin/env bash
# Runs inside the clean root that check-clean-root.sh made, after apt installed the package there: the
# installed korvala-cli searches supplier-sim (outside the root, on loopback) with the simulator's
# credentials in a keyring of the root's own gnome-keyring, and the installed korvala opens its window
# offscreen. /root/suppliers.env holds the simulator's URLs and credentials and the article.
set -euo pipefail
fail() { echo "in-clean-root: FAIL: $*" >&2; exit 1; }

set -a
# shellcheck disable=SC1091
. /root/suppliers.env
set +a
command -v korvala >/dev/null && command -v korvala-cli >/dev/null || fail "korvala is not on the PATH"
command -v gnome-keyring-daemon >/dev/null || fail "gnome-keyring (recommended) was not installed"

profile=$(mktemp -d)
export profile
export HOME="$profile/home" XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data"
export XDG_CACHE_HOME="$profile/cache" XDG_RUNTIME_DIR="$profile/run" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

session() {
  set -euo pipefail
  eval "$(printf 'korvala-clean-root' | gnome-keyring-daemon --daemonize --unlock --components=secrets)"
  trap 'kill "${GNOME_KEYRING_PID:-}" 2>/dev/null || true' EXIT
  korvala-cli suppliers --enable autoeuro --enable autopiter --enable autoliga >/dev/null
  printf '%s\n' "$AUTOEURO_KEY" | korvala-cli credentials set autoeuro-api-key >/dev/null
  printf '%s\n' "$AUTOPITER_USER_ID" | korvala-cli credentials set autopiter-user-id >/dev/null
  printf '%s\n' "$AUTOPITER_PASSWORD" | korvala-cli credentials set autopiter-password >/dev/null
  printf '%s\n' "$AUTOLIGA_LOGIN" | korvala-cli credentials set autoliga-login >/dev/null
  printf '%s\n' "$AUTOLIGA_PASSWORD" | korvala-cli credentials set autoliga-password >/dev/null
  korvala-cli search "$ARTICLE" --json >"$profile/search.json"
}
export -f session
dbus-run-session -- bash -c session || fail "korvala-cli search $ARTICLE exited $?"

# Every supplier answered with offers, through the clients installed from the package (no JSON tool in the
# root: the --json output has one key and value per line, in key order, so a supplier's "offerCount" is
# followed by its "supplier"; the progress reports' counts are not).
if grep -q '"failed": *true' "$profile/search.json"; then
  fail "a supplier failed: $(grep -o '"text": *"[^"]*"' "$profile/search.json" | head -3)"
fi
answered=$(awk '/"offerCount": *[1-9]/ { counted = 1; next } counted && /"supplier":/ { ++n } { counted = 0 } END { print n + 0 }' "$profile/search.json")
[ "$answered" = 3 ] || fail "$answered of 3 suppliers had offers: $(head -c 800 "$profile/search.json")"
echo "in-clean-root: korvala-cli search $ARTICLE: offers from all three suppliers"

# shellcheck source=window-opens.sh
. /root/window-opens.sh
window_opens "$profile/korvala.log" korvala || fail "the installed korvala did not open its window"
echo "in-clean-root: korvala opened its window offscreen"
rm -rf "$profile"
