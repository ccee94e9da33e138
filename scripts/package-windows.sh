#!/usr/bin/env bash
# Makes Velmora's installer for 64-bit Windows and a portable zip of the same
# files from what scripts/build-windows.sh built into build-windows/bin/:
#
#   build-windows/velmora-<version>-windows-x64-setup.exe
#   build-windows/velmora-<version>-windows-x64.zip
#
# Both hold the same tree, the one the programs expect: bin\ with the two
# programs and the Qt libraries and plug-ins the desktop program loads, and
# share\velmora\ with the default rule files beside it.
#
# usage: package-windows.sh [--build DIR] [--output DIR]
#   --build DIR    the Windows build folder (build-windows/ of the clone)
#   --output DIR   where the installer and the zip go (the build folder)
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

build=$top/build-windows
output=
while [ $# -gt 0 ]; do
    case "$1" in
    --build) build=$2; shift 2 ;;
    --output) output=$2; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--output DIR]" >&2; exit 2 ;;
    esac
done
build=$(cd "$build" && pwd)
output=${output:-$build}
mkdir -p "$output"
output=$(cd "$output" && pwd)

bash scripts/install-deps.sh >&2

bin=$build/bin
for program in velmora.exe velmora-cli.exe; do
    if [ ! -f "$bin/$program" ]; then
        echo "package-windows: $bin/$program is missing: build the Windows programs first" \
            "(bash scripts/build-windows.sh)" >&2
        exit 1
    fi
done

version=$(sed -n 's/^project(Velmora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package-windows: no version in CMakeLists.txt" >&2; exit 1; }
name=velmora-$version-windows-x64

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/$name
mkdir -p "$stage/bin" "$stage/share/velmora" "$stage/share/doc/velmora"

# The programs, the plug-ins Qt loads from beside them, and every library of
# the build folder that one of those needs, found through their import
# tables; the system's own libraries are not in the build folder.
objdump=x86_64-w64-mingw32-objdump
declare -A taken=()
take() {
    local relative=$1
    local key=${relative,,}
    [ -z "${taken[$key]:-}" ] || return 0
    taken[$key]=1
    mkdir -p "$(dirname "$stage/bin/$relative")"
    cp "$bin/$relative" "$stage/bin/$relative"
    local library found
    while read -r library; do
        found=$(find "$bin" -maxdepth 1 -iname "$library" -printf '%f\n' | head -n 1)
        [ -z "$found" ] || take "$found"
    done < <("$objdump" -p "$bin/$relative" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r')
}
take velmora.exe
take velmora-cli.exe
for plugins in platforms styles imageformats; do
    [ -d "$bin/$plugins" ] || continue
    for plugin in "$bin/$plugins"/*.dll; do
        [ -e "$plugin" ] && take "$plugins/$(basename "$plugin")"
    done
done
if [ ! -f "$stage/bin/platforms/qwindows.dll" ]; then
    echo "package-windows: $bin/platforms/qwindows.dll is missing: velmora.exe would not start" >&2
    exit 1
fi

# Without their debugging sections: the C++ library alone has 20 MB of them.
find "$stage/bin" -type f \( -iname '*.exe' -o -iname '*.dll' \) \
    -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

# The default rule files, as the build lays them out beside bin/, and the
# credits with the licences of the data and of Qt, whose libraries go along.
rules=$build/share/velmora
if [ ! -f "$rules/air_class.cfg" ]; then
    echo "package-windows: $rules holds no rule files: build the Windows programs first" >&2
    exit 1
fi
cp -r "$rules"/. "$stage/share/velmora/"
# The manual that Help opens, the README as a page with its pictures, made by
# the Linux build (build/) beside its own rule files.
manual=$top/build/share/velmora
if [ ! -f "$stage/share/velmora/README.html" ] && [ -f "$manual/README.html" ]; then
    cp "$manual/README.html" "$stage/share/velmora/"
    if [ -d "$manual/docs" ]; then
        cp -r "$manual/docs" "$stage/share/velmora/"
    fi
fi
sed "s/@PROJECT_VERSION@/$version/g" resources/copyright.in |
    sed 's/$/\r/' >"$stage/share/doc/velmora/copyright.txt"
if [ -f /usr/share/doc/libqt6core6/copyright ]; then
    sed 's/$/\r/' /usr/share/doc/libqt6core6/copyright >"$stage/share/doc/velmora/qt-copyright.txt"
fi

# What the installer puts in place and its uninstaller takes away again, file
# by file: the uninstaller never removes a whole folder, only what it knows.
icon=$work/velmora.ico
icotool -c -o "$icon" resources/velmora_16.png resources/velmora_24.png resources/velmora_32.png \
    resources/velmora_48.png resources/velmora_64.png resources/velmora_128.png \
    -r resources/velmora_256.png
windows_path() { printf '%s' "$1" | tr '/' '\\'; }
files=$work/files.nsh
unfiles=$work/unfiles.nsh
: >"$files"
: >"$unfiles"
while read -r folder; do
    relative=${folder#"$stage"}
    relative=${relative#/}
    destination='$INSTDIR'
    [ -z "$relative" ] || destination+="\\$(windows_path "$relative")"
    echo "SetOutPath \"$destination\"" >>"$files"
    find "$folder" -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort | while read -r file; do
        echo "File \"$folder/$file\"" >>"$files"
        echo "Delete \"\$INSTDIR\\$(windows_path "${relative:+$relative/}$file")\"" >>"$unfiles"
    done
done < <(find "$stage" -type d | LC_ALL=C sort)
# The folders deepest first, each only once empty.
find "$stage" -mindepth 1 -type d -printf '%P\n' | LC_ALL=C sort -r | while read -r folder; do
    echo "RMDir \"\$INSTDIR\\$(windows_path "$folder")\"" >>"$unfiles"
done
# Every file dated as the last commit, not as the moment it was packed.
if stamp=$(git log -1 --format=%ct 2>/dev/null) && [ -n "$stamp" ]; then
    find "$stage" -exec touch -h -d "@$stamp" {} +
fi
size_kb=$(du -sk "$stage" | cut -f1)
# The four numbers of a Windows file version.
file_version=$version
while [ "$(printf '%s' "$file_version" | tr -cd . | wc -c)" -lt 3 ]; do
    file_version=$file_version.0
done

installer=$output/$name-setup.exe
zip=$output/$name.zip
makensis -V2 -NOCD "-DVERSION=$version" "-DFILE_VERSION=$file_version" \
    "-DSTAGE=$stage" "-DFILES=$files" "-DUNFILES=$unfiles" "-DSIZE_KB=$size_kb" \
    "-DICON=$icon" "-DLICENSE=$stage/share/doc/velmora/copyright.txt" \
    "-DOUTFILE=$installer.partial" resources/windows/velmora.nsi >&2
mv -f "$installer.partial" "$installer"

rm -f "$zip.partial"
(cd "$work" && find "$name" -print | LC_ALL=C sort | zip -q -X -9 "$zip.partial" -@)
mv -f "$zip.partial" "$zip"

echo "$installer ($(du -h "$installer" | cut -f1))"
echo "$zip ($(du -h "$zip" | cut -f1))"
