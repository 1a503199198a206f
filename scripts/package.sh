#!/usr/bin/env bash
# Builds the Debian package of Korvala with CPack and leaves dist/korvala_<version>_<arch>.deb, then checks
# it (tests/packaging/check-package.sh: its Depends, and that it starts from an unpacked root).
#
# Usage: scripts/package.sh ARCH      (amd64; arm64 is not built yet)
# amd64 builds in build/ (KORVALA_BUILD_DIR picks another), with the same settings as scripts/test.sh, so
# after a test run nothing is built again.
set -euo pipefail
cd "$(dirname "$0")/.."
arch=${1:-}

case "$arch" in
  amd64)
    build=${KORVALA_BUILD_DIR:-build}
    configure=()
    ;;
  arm64)
    # The cross build goes here: Debian multiarch (dpkg --add-architecture arm64, the :arm64 -dev packages,
    # g++-aarch64-linux-gnu) and a toolchain file, packaging/toolchain-arm64.cmake, with
    # CMAKE_CROSSCOMPILING_EMULATOR set to qemu-aarch64 for the tests:
    #   build=build-arm64; configure=(-DCMAKE_TOOLCHAIN_FILE=packaging/toolchain-arm64.cmake)
    echo "package: arm64 is not supported yet (the cross build is still to come)" >&2
    exit 2
    ;;
  *)
    echo "usage: scripts/package.sh amd64|arm64" >&2
    exit 2
    ;;
esac

bash scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALA_DEBIAN_ARCHITECTURE="$arch" \
  "${configure[@]}" >/dev/null
cmake --build "$build"
mkdir -p dist
(cd "$build" && cpack -G DEB -B "$PWD/package" >/dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/package/korvala_${version}_${arch}.deb"
[ -f "$deb" ] || { echo "package: CPack left no $deb" >&2; exit 1; }
cp "$deb" dist/
bash tests/packaging/check-package.sh "dist/$(basename "$deb")"
echo "dist/$(basename "$deb")"
