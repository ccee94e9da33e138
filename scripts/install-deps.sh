#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only those that
# are missing; as root directly, otherwise through sudo.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkgconf
    qt6-base-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xdg-utils
    # The fault tests inject failed system calls and kills at chosen steps.
    strace
    # The Debian package: its dependencies found by dpkg-shlibdeps (CPack
    # needs file to tell the executables), and its desktop entry checked.
    dpkg-dev file desktop-file-utils
    # The Windows builds of the carried tools, for 64- and 32-bit Windows, and
    # Wine to run them in the tests as the original tools are run on a real
    # installation. The originals are 32-bit programs: they need the 32-bit
    # Wine, which Debian has only for its i386 architecture.
    g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64 wine32:i386
    # The Windows programs (scripts/build-windows.sh): the posix-threads
    # compilers, and GoogleTest's sources for the tests of their platform
    # layer, built for Windows with them; Qt for Windows, built from Debian's
    # source of the Qt the host tools come from; its installer made with NSIS
    # (the icon converted by icotool) and its portable zip; and the desktop
    # program started under Wine on a virtual display with a window manager,
    # its window found and pictured.
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix googletest qt6-base-dev-tools
    nsis icoutils zip unzip
    xvfb openbox xdotool x11-utils imagemagick
    # The sanitizer and fuzzing builds: clang, its runtimes and llvm-symbolizer.
    clang-14 libclang-rt-14-dev llvm-14
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    as_root=()
else
    as_root=(sudo)
fi
# A package of another architecture (name:arch) comes only once dpkg knows
# that architecture; the update below then fetches its package lists.
for package in "${missing[@]}"; do
    case "$package" in
    *:*)
        arch=${package##*:}
        if [ "$arch" != "$(dpkg --print-architecture)" ] &&
            ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
            "${as_root[@]}" dpkg --add-architecture "$arch"
        fi
        ;;
    esac
done
# Through env, because sudo does not pass the caller's environment on.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    "${missing[@]}"
