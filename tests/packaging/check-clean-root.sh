#!/usr/bin/env bash
# Installs a built korvala .deb with apt into a clean Debian 12 root made by mmdebstrap, as a user would
# (`apt install ./korvala_….deb`, which pulls in its Depends and Recommends from the Debian mirror), and
# uses what it installed there: korvala-cli runs a search against supplier-sim, with the simulator's
# credentials in the root's own gnome-keyring, and korvala opens its window offscreen. An arm64 package
# is installed into an arm64 root, whose programs run under qemu through binfmt_misc.
#
# Usage: check-clean-root.sh PATH/korvala_VERSION_ARCH.deb SUPPLIER_SIM [ARTICLE]
# Needs root (mmdebstrap's root mode, chroot) and the Debian mirror; exits 77 (skipped) without root.
# supplier-sim is a program of this machine's architecture: it serves the root from outside, on loopback.
set -euo pipefail
deb=$(realpath "$1")
sim=$(realpath "$2")
article=${3:-OC90}
here=$(dirname "$(realpath "$0")")
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "$(id -u)" -ne 0 ]; then
  echo "check-clean-root: needs root for mmdebstrap and chroot; skipped" >&2
  exit 77
fi
command -v mmdebstrap >/dev/null || fail "mmdebstrap is not installed (scripts/install-deps.sh installs it)"
arch=$(dpkg-deb -f "$deb" Architecture)

work=$(mktemp -d)
sim_pid=
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The simulator prints NAME=value lines (its URLs and the credentials it accepts) once it listens.
"$sim" >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
for _ in $(seq 100); do
  grep -q '^PRICES=' "$work/sim.out" && break
  kill -0 "$sim_pid" 2>/dev/null || break
  sleep 0.1
done
grep -q '^PRICES=' "$work/sim.out" || { cat "$work/sim.err" >&2; fail "supplier-sim did not start"; }
grep -E '^(KORVALA_[A-Z]+_URL|AUTOEURO_KEY|AUTOPITER_USER_ID|AUTOPITER_PASSWORD|AUTOLIGA_LOGIN|AUTOLIGA_PASSWORD)=' \
  "$work/sim.out" >"$work/suppliers.env"
echo "ARTICLE=$article" >>"$work/suppliers.env"
cp "$deb" "$work/korvala.deb"
cp "$here/in-clean-root.sh" "$here/window-opens.sh" "$work/"

# The root has only Debian's required packages and apt; dbus-run-session is the test's, not the package's
# (a phone's or desktop's session has its bus already). The package goes in with apt from the file, the
# mirror supplying what it depends on and recommends; then the checks run inside, with /proc, /sys and /dev
# mounted by mmdebstrap. Recommends are installed, as apt does by default on a user's system (mmdebstrap's
# root turns them off). Nothing of the root is kept.
# The root's apt reads the mirrors this machine's apt reads (on CI, the package registry), with their
# Acquire options; the host's other apt settings, such as its cleaning hooks, stay out.
mirrors=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$file" ] && grep -qE '^[[:space:]]*(deb|Types:)' "$file" && mirrors+=("$file")
done
aptopts=()
for file in /etc/apt/apt.conf.d/*; do
  [ -f "$file" ] || continue
  if ! grep -vE '^[[:space:]]*(//.*|#.*)?$' "$file" | grep -qvE '^[[:space:]]*Acquire::'; then
    aptopts+=(--aptopt="$file")
  fi
done

started=$SECONDS
mmdebstrap --mode=root --variant=apt --arch="$arch" --include=dbus-daemon,dbus-bin "${aptopts[@]}" \
  --customize-hook="copy-in '$work/korvala.deb' '$work/in-clean-root.sh' '$work/window-opens.sh' '$work/suppliers.env' /root" \
  --customize-hook='chroot "$1" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o APT::Install-Recommends=true /root/korvala.deb' \
  --customize-hook='chroot "$1" dpkg-query -W -f="installed: \${Package} \${Version} \${Architecture}\n" korvala' \
  --customize-hook='chroot "$1" bash /root/in-clean-root.sh' \
  bookworm /dev/null "${mirrors[@]}" >"$work/mmdebstrap.log" 2>&1 || {
  tail -n 60 "$work/mmdebstrap.log" >&2
  # A machine that cannot make a root at all says so before anything of the package is tried: no mirror
  # to fetch from, or a container that may not mount /proc inside it.
  if ! grep -q '^I: running --customize-hook' "$work/mmdebstrap.log" &&
    grep -qE "Temporary failure resolving|Could not resolve|Could not connect to|mount.*(permission denied|must be superuser|not permitted)" \
      "$work/mmdebstrap.log"; then
    echo "check-clean-root: this machine cannot make a Debian root (no mirror or no mounts); skipped" >&2
    exit 77
  fi
  fail "installing $(basename "$deb") into a clean Debian 12 $arch root failed"
}
grep -E '^(installed:|in-clean-root:)' "$work/mmdebstrap.log"
echo "clean root ($arch): $(basename "$deb") installed with apt and used, in $((SECONDS - started)) s"
