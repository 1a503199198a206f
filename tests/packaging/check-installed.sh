#!/usr/bin/env bash
# Checks an installed Korvala under ROOT (a DESTDIR of `cmake --install`, or a package unpacked with
# dpkg -x): the desktop entry and the metainfo validate, both icons are there, the installed korvala starts
# (offscreen) and the installed korvala-cli runs in a profile of its own.
#
# Usage: check-installed.sh ROOT [--qml-only-from-root]
# With --qml-only-from-root the app finds QML modules only under ROOT (a qt.conf beside it points Qt's QML
# import path there), so a module that the package neither ships nor pulls in makes the start fail.
set -euo pipefail
root=$(realpath "$1")
qml_only_from_root=${2:-}
id=ru.korvala.app
fail() { echo "FAIL: $*" >&2; exit 1; }

for file in usr/bin/korvala usr/bin/korvala-cli usr/share/applications/$id.desktop \
            usr/share/metainfo/$id.metainfo.xml usr/share/icons/hicolor/scalable/apps/$id.svg \
            usr/share/icons/hicolor/256x256/apps/$id.png; do
  [ -e "$root/$file" ] || fail "not installed: /$file"
done
desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop entry does not validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo does not validate"
grep -qx "X-Purism-FormFactor=Workstation;Mobile;" "$root/usr/share/applications/$id.desktop" ||
  fail "desktop entry lacks the phone form factor"

# The multiarch folder of the installed programs' architecture, which a cross build's is not the machine's.
installed_multiarch() {
  case "$(od -An -t x2 -j 18 -N 2 "$root/usr/bin/korvala" | tr -d ' ')" in
    00b7) echo aarch64-linux-gnu ;;
    003e) echo x86_64-linux-gnu ;;
    *) fail "the installed korvala is neither an arm64 nor an amd64 program" ;;
  esac
}

profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
export HOME="$profile/home" XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data"
export XDG_CACHE_HOME="$profile/cache" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
unset QML_IMPORT_PATH QML2_IMPORT_PATH

if [ "$qml_only_from_root" = --qml-only-from-root ]; then
  multiarch=$(installed_multiarch)
  # Qt reads qt.conf from the program's folder; plugins and translations stay the system's.
  cat >"$root/usr/bin/qt.conf" <<CONF
[Paths]
Prefix=$root/usr
Plugins=/usr/lib/$multiarch/qt6/plugins
QmlImports=lib/$multiarch/qt6/qml
Qml2Imports=lib/$multiarch/qt6/qml
CONF
fi

# shellcheck source=window-opens.sh
. "$(dirname "$(realpath "$0")")/window-opens.sh"
window_opens "$profile/korvala.log" "$root/usr/bin/korvala" || fail "the installed korvala did not start"

suppliers=$("$root/usr/bin/korvala-cli" suppliers) || fail "korvala-cli suppliers exited $?"
[ "$suppliers" = $'autoeuro  off\nautopiter off\nautoliga  off' ] || fail "korvala-cli suppliers printed: $suppliers"
echo "installed korvala under $root: entries valid, app started, korvala-cli ran"
