# What the tests of the Windows programs share, sourced by them: a test
# folder removed at the end, a fresh 64-bit Wine prefix, and a virtual
# display with a window manager for the desktop program. Wine draws every
# glyph of Qt's offscreen platform as a box, so the windows get a real X
# server. A test without what it needs skips, exit status 77, and says why.

skip() {
    echo "SKIPPED: $*"
    exit 77
}

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

need_programs() {
    local program
    for program in "$@"; do
        command -v "$program" >/dev/null || skip "$program is not installed (bash scripts/install-deps.sh)"
    done
}

test_folder=$(mktemp -d)
display_processes=()
finish() {
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        wineserver -k 2>/dev/null || true
    fi
    local process
    for process in "${display_processes[@]}"; do
        kill "$process" 2>/dev/null || true
        wait "$process" 2>/dev/null || true
    done
    rm -rf "$test_folder"
}
trap finish EXIT

export WINEDEBUG=-all
# No Mono or Gecko to offer: none of the programs needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="

# A 64-bit prefix made by wineboot, as a Windows 10 machine is laid out. A
# test that shows windows starts its display first: the prefix's desktop
# lives on the display its first process found.
make_prefix() {
    export WINEPREFIX=$test_folder/prefix
    export WINEARCH=win64
    wineboot --init >"$test_folder/wineboot.log" 2>&1 ||
        fail "wineboot could not make a prefix: $(tail -n 5 "$test_folder/wineboot.log")"
    wineserver -w
}

# An X server of its own on a free display, and a window manager on it, as
# on a desktop: the window is placed, framed and given the focus.
start_display() {
    need_programs Xvfb openbox
    local display_file=$test_folder/display
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" \
        >"$test_folder/xvfb.log" 2>&1 &
    display_processes+=($!)
    local tries
    for tries in $(seq 100); do
        [ -s "$display_file" ] && break
        sleep 0.1
    done
    [ -s "$display_file" ] || fail "Xvfb did not start: $(cat "$test_folder/xvfb.log")"
    export DISPLAY=:$(head -n 1 "$display_file")
    openbox --sm-disable >"$test_folder/openbox.log" 2>&1 &
    display_processes+=($!)
}

# The id of the first visible window whose whole name matches the regular
# expression `name`, waiting up to
# `seconds` for it; nothing when none came.
wait_for_window() {
    local name=$1 seconds=$2 started=$SECONDS window
    while [ $((SECONDS - started)) -lt "$seconds" ]; do
        window=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -n 1 || true)
        if [ -n "$window" ]; then
            echo "$window"
            return 0
        fi
        sleep 0.5
    done
    return 0
}
