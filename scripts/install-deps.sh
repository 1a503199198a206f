#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, test and run Korvala.
# Run as root or through sudo; safe to run again.
#
# Usage: install-deps.sh [arm64]
# With arm64 it also sets up the cross build for the Linux phones (cmake/debian-arm64.toolchain.cmake): the
# arm64 architecture for multiarch, the aarch64 compilers, the :arm64 libraries and what the tests load at
# run time, and qemu's user-mode emulator registered with binfmt_misc, so that the arm64 programs run here.
set -euo pipefail
target=${1:-}
case "$target" in
  ''|amd64|arm64) ;;
  *) echo "usage: install-deps.sh [arm64]" >&2; exit 2 ;;
esac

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
  # the package installed into a clean Debian 12 root
  mmdebstrap
)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

if [ "$target" = arm64 ]; then
  packages+=(
    crossbuild-essential-arm64 qemu-user-static binfmt-support arch-test
    qt6-base-dev:arm64 qt6-declarative-dev:arm64 qt6-httpserver-dev:arm64 qt6-websockets-dev:arm64
    qcoro-qt6-dev:arm64 qtkeychain-qt6-dev:arm64 libpugixml-dev:arm64 libgl-dev:arm64
    qml6-module-qtquick:arm64 qml6-module-qtquick-controls:arm64 qml6-module-qtquick-layouts:arm64
    qml6-module-qtquick-templates:arm64 qml6-module-qtquick-window:arm64 qml6-module-qtqml-workerscript:arm64
    qml6-module-qttest:arm64 qml6-module-qtquick-dialogs:arm64 qt6-qpa-plugins:arm64 qt6-wayland:arm64
    libsecret-1-0:arm64
  )
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    "${sudo_cmd[@]}" dpkg --add-architecture arm64
  fi
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The arm64 programs started by the tests (and by the package's checks) run through binfmt_misc, which a
# container may not have mounted.
if [ "$target" = arm64 ] && ! head -n 1 /proc/sys/fs/binfmt_misc/qemu-aarch64 2>/dev/null | grep -qx enabled; then
  mountpoint -q /proc/sys/fs/binfmt_misc ||
    "${sudo_cmd[@]}" mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  "${sudo_cmd[@]}" update-binfmts --enable qemu-aarch64
fi
exit 0
