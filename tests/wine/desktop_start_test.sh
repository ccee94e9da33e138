#!/usr/bin/env bash
# velmora.exe started under Wine on a virtual display with a window manager,
# on the sample installation as a 64-bit Windows machine has it (the 32-bit
# simulator's key under Wow6432Node), in a working folder whose name is not
# ASCII: its main window must come up, be drawn
# (the picture is kept), and Escape, with nothing imported, must end the
# program at once and cleanly.
#
# usage: desktop_start_test.sh WINDOWS_BIN MAKE_SAMPLE_SIM PICTURE
set -euo pipefail
windows_bin=$1
make_sample_sim=$2
picture=$3
source "$(dirname "$0")/windows_programs.sh"

[ -f "$windows_bin/velmora.exe" ] ||
    skip "no $windows_bin/velmora.exe (bash scripts/build-windows.sh builds it)"
need_programs wine wineboot wineserver xdotool xwininfo import identify

"$make_sample_sim" "$test_folder/sample" >"$test_folder/sample.log" 2>&1 ||
    fail "make-sample-sim failed: $(tail -n 5 "$test_folder/sample.log")"
mkdir -p "$(dirname "$picture")"
# The display comes first: a Wine process started without one (the
# registry tool, say) would leave the prefix's desktop without it.
start_display
make_prefix
cp -r "$test_folder/sample/prefix/drive_c/FS2002" "$WINEPREFIX/drive_c/"
# The 32-bit view, where the 32-bit setup writes it (Software\Wow6432Node);
# naming Wow6432Node itself to Wine's reg would put it below a second one.
wine reg add 'HKLM\Software\Microsoft\Microsoft Games\Flight Simulator\8.0' \
    /v 'EXE Path' /t REG_SZ /d 'C:\FS2002' /f /reg:32 >"$test_folder/reg.log" 2>&1 ||
    fail "the simulator's key could not be written: $(cat "$test_folder/reg.log")"
# As installed: the programs in bin\, the default rule files beside it.
installed=$WINEPREFIX/drive_c/Velmora
mkdir -p "$installed"
cp -r "$windows_bin" "$installed/bin"
if [ -d "$windows_bin/../share" ]; then
    cp -r "$windows_bin/../share" "$installed/share"
fi

# The sample's working folder on drive C:, under a name beyond ASCII, as
# a user's folder may well be named.
work=$WINEPREFIX/drive_c/Flüge
cp -r "$test_folder/sample/work" "$work"
wineserver -w
cd "$work"
wine 'C:\Velmora\bin\velmora.exe' >"$test_folder/velmora.log" 2>&1 &
velmora=$!
window=$(wait_for_window "Velmora - version .*" 120)
if [ -z "$window" ]; then
    import -window root "$picture" 2>/dev/null || true
    fail "no main window came up in 120 s (the screen: $picture): $(tail -n 20 "$test_folder/velmora.log")"
fi

# The window is drawn once the program has gone idle: wait for two pictures
# in a row to be the same.
previous=
for tries in $(seq 20); do
    sleep 1
    import -frame -window "$window" "$test_folder/window.png"
    current=$(identify -format '%#' "$test_folder/window.png")
    [ "$current" = "$previous" ] && break
    previous=$current
done
cp "$test_folder/window.png" "$picture"
echo "The main window: $picture"
read -r width height < <(identify -format '%w %h\n' "$picture")
[ "$width" -ge 300 ] && [ "$height" -ge 200 ] ||
    fail "the main window is only ${width}x$height pixels"
# A window whose controls were drawn has many shades (text smoothing,
# frames, the icon); an undrawn one is a flat fill.
colours=$(identify -format '%k' "$picture")
[ "$colours" -ge 16 ] || fail "the main window shows only $colours colours: it was not drawn"

xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key --window "$window" Escape
for tries in $(seq 60); do
    kill -0 "$velmora" 2>/dev/null || break
    sleep 0.5
done
if kill -0 "$velmora" 2>/dev/null; then
    import -window root "$test_folder/after.png" 2>/dev/null || true
    fail "velmora.exe did not end on Escape within 30 s"
fi
status=0
wait "$velmora" || status=$?
[ "$status" -eq 0 ] || fail "velmora.exe ended with exit status $status: $(tail -n 20 "$test_folder/velmora.log")"
echo "velmora.exe showed its main window and ended on Escape"
