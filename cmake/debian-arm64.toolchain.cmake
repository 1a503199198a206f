# Cross build for Debian 12 arm64 (the Linux phones: Mobian, PureOS) on an amd64 Debian 12 with the
# arm64 architecture added (scripts/install-deps.sh arm64 sets it up). The libraries are the :arm64
# multiarch packages under /usr/lib/aarch64-linux-gnu; Qt's build tools (moc, rcc, qmlcachegen, …) are the
# host's. Tests run through qemu's user-mode emulator; executables that tests start themselves run through
# binfmt_misc, which install-deps.sh enables.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for the arm64 libraries")

# Qt's host tools and their CMake packages come from the amd64 Qt of the same version.
set(QT_HOST_PATH /usr CACHE PATH "Qt's host installation")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "CMake packages of Qt's host tools")

# Without -L: the arm64 loader and libraries are where multiarch puts them (/lib/ld-linux-aarch64.so.1,
# /usr/lib/aarch64-linux-gnu); qemu 7.2 given -L /usr/aarch64-linux-gnu spins at start.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)

# Headers and libraries only from the target's multiarch paths; programs from the host.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
