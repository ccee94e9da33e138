#!/usr/bin/env bash
# The Windows installer and the portable zip, made by scripts/package-windows.sh
# from the Windows build, tried in a fresh 64-bit Wine prefix: the silent
# install puts the programs in Program Files with a Start-menu entry and an
# entry among the installed programs; both programs start from there (every
# library they need came along) and say the version; the zip's copy starts
# as well; the silent uninstall leaves nothing of the program behind, in the
# files or in the registry.
#
# usage: installer_test.sh WINDOWS_BUILD VERSION
set -euo pipefail
windows_build=$1
version=$2
source "$(dirname "$0")/windows_programs.sh"
top=$(cd "$(dirname "$0")/../.." && pwd)

for program in velmora.exe velmora-cli.exe; do
    [ -f "$windows_build/bin/$program" ] ||
        skip "no $windows_build/bin/$program (bash scripts/build-windows.sh builds it)"
done
need_programs wine wineboot wineserver makensis icotool zip unzip

bash "$top/scripts/package-windows.sh" --build "$windows_build" --output "$test_folder/out" \
    >"$test_folder/package.log" 2>&1 ||
    fail "package-windows.sh failed: $(tail -n 20 "$test_folder/package.log")"
installer=$test_folder/out/velmora-$version-windows-x64-setup.exe
zip=$test_folder/out/velmora-$version-windows-x64.zip
[ -f "$installer" ] || fail "no installer $installer"
[ -f "$zip" ] || fail "no zip $zip"

make_prefix
drive_c=$WINEPREFIX/drive_c
# What the prefix holds before: the uninstall must come back to it.
list_files() {
    (cd "$drive_c" && find . -path ./users -prune -o -path ./windows/temp -prune -o -print |
        LC_ALL=C sort)
}
list_files >"$test_folder/before.txt"

wine "$installer" /S >"$test_folder/install.log" 2>&1 ||
    fail "the silent install failed: $(tail -n 20 "$test_folder/install.log")"
wineserver -w

installed="$drive_c/Program Files/Velmora"
for file in bin/velmora.exe bin/velmora-cli.exe bin/platforms/qwindows.dll \
    bin/styles/qwindowsvistastyle.dll share/velmora/air_class.cfg share/velmora/air_nat.cfg \
    share/velmora/tools.cfg uninstall.exe; do
    [ -f "$installed/$file" ] || fail "the install has no $file"
done
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Velmora.lnk"
[ -f "$shortcut" ] || fail "the install made no Start-menu entry"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora'
wine reg query "$uninstall_key" /v UninstallString /reg:64 >"$test_folder/key.txt" 2>&1 ||
    fail "the install made no entry among the installed programs: $(cat "$test_folder/key.txt")"

# Each says its version from where it was installed; velmora.exe does so
# before any window, once Windows has found every library it links.
expect_version() {
    local program=$1 expected=$2 said status=0
    said=$(wine "$program" --version 2>"$test_folder/version.err" | tr -d '\r') || status=$?
    [ "$status" -eq 0 ] ||
        fail "$program --version ended with exit status $status: $(tail -n 5 "$test_folder/version.err")"
    [ "$said" = "$expected" ] || fail "$program --version said \"$said\", not \"$expected\""
}
expect_version 'C:\Program Files\Velmora\bin\velmora-cli.exe' "velmora-cli $version"
expect_version 'C:\Program Files\Velmora\bin\velmora.exe' "velmora $version"

# The zip holds the same files as the installation.
unzip -q "$zip" -d "$drive_c/portable"
portable="$drive_c/portable/velmora-$version-windows-x64"
diff <(cd "$portable" && find . -type f | LC_ALL=C sort) \
    <(cd "$installed" && find . -type f ! -name uninstall.exe | LC_ALL=C sort) >"$test_folder/diff.txt" ||
    fail "the zip and the installation differ: $(cat "$test_folder/diff.txt")"
expect_version "C:\\portable\\velmora-$version-windows-x64\\bin\\velmora-cli.exe" "velmora-cli $version"
rm -rf "$drive_c/portable"

# The uninstaller runs from a copy of itself in the temporary folder, which
# it starts and leaves at once: wait for every process of the prefix.
wine 'C:\Program Files\Velmora\uninstall.exe' /S >"$test_folder/uninstall.log" 2>&1 ||
    fail "the silent uninstall failed: $(tail -n 20 "$test_folder/uninstall.log")"
wineserver -w

[ ! -e "$installed" ] || fail "the uninstall left $(cd "$installed" && find . | head -n 20)"
[ ! -e "$shortcut" ] || fail "the uninstall left the Start-menu entry"
if wine reg query "$uninstall_key" /reg:64 >/dev/null 2>&1; then
    fail "the uninstall left its entry among the installed programs"
fi
wineserver -w
list_files >"$test_folder/after.txt"
diff "$test_folder/before.txt" "$test_folder/after.txt" >"$test_folder/diff.txt" ||
    fail "the uninstall did not bring the prefix back to what it was: $(cat "$test_folder/diff.txt")"
left=$(grep -il velmora "$WINEPREFIX"/*.reg || true)
[ -z "$left" ] || fail "the registry still names Velmora: $(grep -i velmora "$WINEPREFIX"/*.reg | head -n 5)"
left=$(find "$drive_c" -iname '*velmora*' | head -n 5)
[ -z "$left" ] || fail "files named for Velmora are left: $left"
echo "installed, run and uninstalled: $(du -h "$installer" | cut -f1) installer, $(du -h "$zip" | cut -f1) zip"
