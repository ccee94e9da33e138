#!/usr/bin/env bash
# Installs what is missing, then cross-builds the Windows programs with
# MinGW-w64 into build-windows/ (executables in build-windows/bin/):
# velmora-cli.exe, 64-bit, with the Windows builds of the carried tools in
# it, and the tests of the Windows platform layer, which the Linux build's
# tests run under Wine. velmora.exe needs a Qt for Windows, which Debian does
# not have; see below.
set -euo pipefail
cd "$(dirname "$0")/.."
top="$PWD"
bash scripts/install-deps.sh

toolchain="$top/tools/windows/mingw-w64.cmake"
configure=(
    -G Ninja
    -DCMAKE_BUILD_TYPE=Release
    -DVELMORA_WINDOWS_PROCESSOR=x86_64
    # The posix-threads compilers: the program's threads and their mutexes
    # need the C++ library's std::thread, which the win32 ones lack.
    -DCMAKE_C_COMPILER=x86_64-w64-mingw32-gcc-posix
    -DCMAKE_CXX_COMPILER=x86_64-w64-mingw32-g++-posix
)

# ---- The Qt for Windows, for velmora.exe -------------------------------------
# scripts/windows-qt.sh, when it is there, makes (or finds in its cache) a Qt
# built for Windows and prints its prefix as its last line. The build then
# goes through that Qt's toolchain file, which loads the MinGW-w64 one in turn,
# and the top CMakeLists finds Qt and builds velmora.exe as well. Without it,
# velmora-cli.exe alone is built.
if [ -f scripts/windows-qt.sh ]; then
    qt_prefix=$(bash scripts/windows-qt.sh | tail -n 1)
    configure+=(
        -DCMAKE_TOOLCHAIN_FILE="$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake"
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain"
    )
else
    configure+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
fi
# ------------------------------------------------------------------------------

# CMake keeps the toolchain a build folder was first made with: a folder made
# with another one (before there was a Qt, or with an older one) is made anew.
wanted=$(printf '%s\n' "${configure[@]}" | grep TOOLCHAIN_FILE)
if [ -f build-windows/CMakeCache.txt ] &&
    [ "$(cat build-windows/.velmora-toolchain 2>/dev/null)" != "$wanted" ]; then
    rm -rf build-windows
fi
cmake -S . -B build-windows "${configure[@]}" >/dev/null
printf '%s\n' "$wanted" >build-windows/.velmora-toolchain
cmake --build build-windows --parallel "$(nproc)"

# The installer and the portable zip, once there is a desktop program to
# put in them.
if [ -f build-windows/bin/velmora.exe ]; then
    bash scripts/package-windows.sh
fi
