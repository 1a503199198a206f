#!/usr/bin/env bash
# Runs a command with an unlocked gnome-keyring on the current D-Bus session bus, in a throw-away
# keyring directory (never a real user's keyring). Meant to run under dbus-run-session.
set -euo pipefail

keyring_home=$(mktemp -d)
trap 'kill "${GNOME_KEYRING_PID:-}" 2>/dev/null || true; rm -rf "$keyring_home"' EXIT
export XDG_DATA_HOME="$keyring_home/data"
export XDG_RUNTIME_DIR="$keyring_home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Unlocking with a password creates the login keyring in the throw-away directory on first use.
eval "$(printf 'korvala-test' | gnome-keyring-daemon --daemonize --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL GNOME_KEYRING_PID
"$@"
