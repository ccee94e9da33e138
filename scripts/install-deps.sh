#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only those that
# are missing; as root directly, otherwise through sudo.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkgconf
    qt6-base-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xdg-utils
    # The Debian package: its dependencies found by dpkg-shlibdeps (CPack
    # needs file to tell the executables), and its desktop entry checked.
    dpkg-dev file desktop-file-utils
    # The Windows builds of the carried tools, and Wine to run them in the
    # tests as the original tools are run on a real installation.
    g++-mingw-w64-x86-64 wine wine64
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
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
