#!/usr/bin/env bash
# Builds Qt's base module for 64-bit Windows, once per machine, and prints its
# installed prefix on the last line of stdout (everything else goes to
# stderr). Debian has no MinGW build of Qt, so it is built from Debian's own
# source of the Qt that the host tools (moc, rcc, uic) come from: the two must
# be the same version. Only what the windows need is built.
#
# The build is kept in a cache outside the clone, so that every clone and
# every CI run on the machine reuses it: /var/cache/velmora when that can be
# written, else ${XDG_CACHE_HOME:-~/.cache}/velmora (VELMORA_CACHE_DIR names
# another). Each build has a folder of its own, named by the Qt version and a
# hash of everything that went into it; it is made under a temporary name and
# renamed into place only once installed whole, so a build that was killed is
# never taken for a finished one, and the next run starts it again.
set -euo pipefail
cd "$(dirname "$0")/.."

say() { echo "windows-qt: $*" >&2; }

# What the build needs is in the project's list of packages: the MinGW
# compilers with POSIX threads (Qt's threads are the C++ library's, which the
# win32-threads ones lack), Debian's Qt host tools, dpkg-dev to unpack the
# source.
bash scripts/install-deps.sh >&2

host_tools_package=qt6-base-dev-tools
qt_source_version=$(dpkg-query -W -f='${source:Version}' "$host_tools_package")
qt_version=${qt_source_version%%+*}
qt_version=${qt_version%%-*}
# Six jobs at most: the machine's cores are shared with other builds.
jobs=${VELMORA_QT_JOBS:-$(($(nproc) < 6 ? $(nproc) : 6))}

if [ -n "${VELMORA_CACHE_DIR:-}" ]; then
    cache=$VELMORA_CACHE_DIR
elif mkdir -p /var/cache/velmora 2>/dev/null && [ -w /var/cache/velmora ]; then
    cache=/var/cache/velmora
else
    cache=${XDG_CACHE_HOME:-$HOME/.cache}/velmora
fi
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)

# Qt's own toolchain file loads this one whenever a program is built against
# it, by its path: it lives in the cache beside the builds, named by its
# content, and is never changed once written.
toolchain_text='# MinGW-w64 for 64-bit Windows with POSIX threads.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER /usr/bin/x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER /usr/bin/x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER /usr/bin/x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
'

# The host tools' CMake files are in Debian's multiarch folder, where Qt does
# not look by itself. What the windows need and no more (the network module
# stays: a second start hands over to the running program through a local
# socket). The source Debian ships leaves out the
# tablet library, so tablet events go; OpenGL is turned off by its input, as
# turning the feature off breaks the windows platform plugin; Direct2D stays,
# as without it the plugin does not link.
qt_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake"
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_vulkan=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_pkg_config=OFF
    -DFEATURE_zstd=OFF
    -DFEATURE_icu=OFF
    -DFEATURE_glib=OFF
    -DFEATURE_tabletevent=OFF
    -DINPUT_opengl=no
)

compiler_version=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
recipe_hash=$(printf '%s\n' "$qt_source_version" "$compiler_version" "$toolchain_text" \
    "${qt_options[@]}" | sha256sum | cut -c1-12)
key=qt-$qt_version-$recipe_hash
prefix=$cache/$key
toolchain=$cache/mingw-w64-posix-$(printf '%s' "$toolchain_text" | sha256sum | cut -c1-12).cmake

if [ ! -f "$toolchain" ]; then
    printf '%s' "$toolchain_text" >"$toolchain.$$.partial-file"
    mv -f "$toolchain.$$.partial-file" "$toolchain"
fi

finished() { [ -f "$prefix/lib/cmake/Qt6/qt.toolchain.cmake" ]; }

if ! finished; then
    # One build at a time on the machine: a second run waits for the first
    # and then finds its result.
    exec 9>"$cache/.lock"
    flock 9
fi
if finished; then
    say "Qt $qt_version for Windows is built already"
    echo "$prefix"
    exit 0
fi

# Holding the lock, any temporary folder left is a killed build's.
rm -rf "$cache"/*.partial

work=$cache/$key.work.partial
mkdir -p "$work"
log=$cache/$key.log
: >"$log"
started=$SECONDS

# The source, through a private copy of the machine's package lists with a
# source twin of each entry: the machine's own lists and sources stay as they
# were. An entry of a .sources file names its kind on its Types line, a line
# of a .list file by its first word.
say "fetching the source of Qt $qt_source_version"
apt_state=$work/apt
mkdir -p "$apt_state/lists/partial" "$apt_state/sources.list.d" "$work/source"
: >"$apt_state/sources.list"
if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$apt_state/sources.list"
fi
for entry in /etc/apt/sources.list.d/*.sources; do
    [ -e "$entry" ] || continue
    sed 's/^Types:.*/Types: deb-src/' "$entry" >"$apt_state/sources.list.d/$(basename "$entry")"
done
for entry in /etc/apt/sources.list.d/*.list; do
    [ -e "$entry" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$entry" >"$apt_state/sources.list.d/$(basename "$entry")"
done
apt_options=(
    -o "Dir::Etc::SourceList=$apt_state/sources.list"
    -o "Dir::Etc::SourceParts=$apt_state/sources.list.d"
    -o "Dir::State::Lists=$apt_state/lists"
    -o "Dir::Cache=$apt_state/cache"
    -o "Debug::NoLocking=1"
)
mkdir -p "$apt_state/cache/archives/partial"
# An entry without sources (another vendor's) only warns here; the package's
# own source must be found below.
apt-get "${apt_options[@]}" update >>"$log" 2>&1 || say "some package lists could not be read (see $log)"
if ! (cd "$work/source" && apt-get "${apt_options[@]}" source --only-source \
    "qt6-base=$qt_source_version" >>"$log" 2>&1); then
    say "could not fetch the source of qt6-base $qt_source_version (see $log)"
    exit 1
fi
source_dir=$(find "$work/source" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
[ -n "$source_dir" ] || { say "the source of qt6-base did not unpack (see $log)"; exit 1; }

say "building Qt $qt_version for Windows with $jobs jobs (a few minutes; log: $log)"
if ! cmake -S "$source_dir" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    "${qt_options[@]}" >>"$log" 2>&1 ||
    ! cmake --build "$work/build" --parallel "$jobs" >>"$log" 2>&1 ||
    ! DESTDIR="$work/install" cmake --install "$work/build" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    say "the build of Qt failed (whole log: $log)"
    exit 1
fi

elapsed=$((SECONDS - started))
{
    echo "Qt $qt_source_version for Windows (x86_64, MinGW-w64 POSIX threads $compiler_version)"
    echo "built $(date -u +%Y-%m-%dT%H:%M:%SZ) in $elapsed s with $jobs jobs on $(nproc) cores"
    printf '%s\n' "${qt_options[@]}"
} >"$work/install$prefix/velmora-build.txt"
mv "$work/install$prefix" "$prefix"
rm -rf "$work"
say "Qt $qt_version for Windows built in $elapsed s"
echo "$prefix"
