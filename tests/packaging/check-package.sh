#!/usr/bin/env bash
# Checks a built korvala .deb: its Depends name what Qt loads at run time, and the package unpacked into a
# temporary root, with the files of its QML and Qt plugin Depends (taken from this system's installed
# packages, as apt would have put them there), starts with QML modules found only in that root. Each QML
# module package is then left out in turn: the app must then fail to start, so every one is needed and a
# module missing from the package would be caught.
#
# Usage: check-package.sh PATH/korvala_VERSION_ARCH.deb
set -euo pipefail
deb=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
fail() { echo "FAIL: $*" >&2; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
arch=$(dpkg-deb -f "$deb" Architecture)
recommends=$(dpkg-deb -f "$deb" Recommends)
names=$(tr ',' '\n' <<<"$depends" | sed -E 's/^ *//; s/ *\(.*//; s/ *\|.*//')
for needed in qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts \
              qml6-module-qtquick-templates qt6-wayland qt6-qpa-plugins libsecret-1-0 libqt6qml6 libqt6gui6 \
              libqt6network6 libstdc++6; do
  grep -qx "$needed" <<<"$names" || fail "Depends lacks $needed: $depends"
done
grep -qw gnome-keyring <<<"$recommends" || fail "Recommends lacks gnome-keyring: $recommends"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The programs are built for the package's architecture (a cross build that linked the build machine's
# compiler would still make a package).
dpkg-deb -x "$deb" "$work/contents"
case "$arch" in
  amd64) machine=003e ;;
  arm64) machine=00b7 ;;
  *) fail "unexpected package architecture $arch" ;;
esac
for program in korvala korvala-cli; do
  [ "$(od -An -t x2 -j 18 -N 2 "$work/contents/usr/bin/$program" | tr -d ' ')" = "$machine" ] ||
    fail "/usr/bin/$program is not an $arch program: $(file -b "$work/contents/usr/bin/$program" 2>/dev/null)"
done
qml_packages=$(grep -E '^qml6-module-' <<<"$names")
loaded_from_library="qml6-module-qtquick qml6-module-qtquick-window"

# ROOT with the package and the QML module packages given.
make_root() {
  local dir=$1
  shift
  mkdir -p "$dir"
  dpkg-deb -x "$deb" "$dir"
  local package
  for package in "$@"; do
    # The package's own architecture: a machine with arm64 added has both.
    dpkg-query -W -f='${Status}' "$package:$arch" 2>/dev/null | grep -q 'install ok installed' ||
      fail "$package:$arch is not installed here, so its files cannot be laid into the test root"
    dpkg -L "$package:$arch" | while read -r path; do
      [ -f "$path" ] && [ ! -L "$path" ] || [ -L "$path" ] || continue
      mkdir -p "$dir$(dirname "$path")"
      cp -a "$path" "$dir$path"
    done
  done
}

# shellcheck disable=SC2086
make_root "$work/full" $qml_packages
bash "$here/check-installed.sh" "$work/full" --qml-only-from-root || fail "the package with its Depends does not start"

for left_out in $qml_packages; do
  rest=$(grep -vx "$left_out" <<<"$qml_packages" || true)
  # shellcheck disable=SC2086
  make_root "$work/without-$left_out" $rest
  if bash "$here/check-installed.sh" "$work/without-$left_out" --qml-only-from-root >"$work/out" 2>&1; then
    # QtQuick and QtQuick.Window also load from libQt6Quick itself on Qt 6.4; their packages stay in
    # Depends for the plugin and type information they ship.
    case " $loaded_from_library " in *" $left_out "*) echo "without $left_out: starts (loaded from libQt6Quick)"; continue ;; esac
    fail "korvala started without $left_out: it is not needed, or the check cannot see a missing module"
  fi
  echo "without $left_out: does not start, as it should ($(grep -m1 -E 'module|plugin|not installed' "$work/out" || echo 'no QML message'))"
done
echo "package $(basename "$deb"): Depends complete, starts from its own root"
