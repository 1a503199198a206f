#!/usr/bin/env bash
# Builds the Debian package of Korvala with CPack and leaves dist/korvala_<version>_<arch>.deb, then checks
# it (tests/packaging/check-package.sh: its Depends, and that it starts from an unpacked root).
#
# Usage: scripts/package.sh ARCH      (amd64, or arm64 for the Linux phones)
# amd64 builds in build/ (KORVALA_BUILD_DIR picks another), arm64 cross-builds in build-arm64/ with the
# toolchain file of the arm64 preset; both with the same settings as scripts/test.sh, so after a test run
# nothing is built again. The arm64 package's checks start its programs under qemu.
set -euo pipefail
cd "$(dirname "$0")/.."
arch=${1:-}

case "$arch" in
  amd64)
    build=${KORVALA_BUILD_DIR:-build}
    configure=()
    ;;
  arm64)
    build=${KORVALA_BUILD_DIR:-build-arm64}
    configure=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/debian-arm64.toolchain.cmake" -DKORVALA_BUILD_BENCHMARKS=OFF)
    ;;
  *)
    echo "usage: scripts/package.sh amd64|arm64" >&2
    exit 2
    ;;
esac

bash scripts/install-deps.sh "$arch"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALA_UNITY_BUILD=ON -DKORVALA_DEBIAN_ARCHITECTURE="$arch" \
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
