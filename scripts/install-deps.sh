#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, test and run Korvala.
# Run as root or through sudo; safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-httpserver-dev qt6-websockets-dev qcoro-qt6-dev qtkeychain-qt6-dev libgl-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-templates qml6-module-qtquick-window qml6-module-qtqml-workerscript
  qml6-module-qttest qml6-module-qtquick-dialogs qt6-qpa-plugins
  fonts-material-design-icons-iconfont fonts-inter fonts-dejavu-core
  libpugixml-dev
  libbenchmark-dev
  clang libclang-rt-14-dev  # the fuzz targets: clang with libFuzzer and the sanitizer runtimes
  dbus dbus-bin dbus-daemon gnome-keyring libsecret-tools
  # the window test: the app under Xvfb, input through xdotool, its accessibility tree read over AT-SPI,
  # screen grabs with ImageMagick
  xvfb libgl1-mesa-dri xdotool imagemagick at-spi2-core python3 python3-gi gir1.2-atspi-2.0
  # installing and packaging: the checks of the desktop entry and metainfo, CPack's dpkg-shlibdeps, the
  # icon's PNG from its SVG, and what the package's Depends name beyond the build's
  desktop-file-utils appstream dpkg-dev librsvg2-bin qt6-wayland libsecret-1-0
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
