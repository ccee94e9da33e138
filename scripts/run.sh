#!/usr/bin/env bash
# Installs what is missing, builds, writes the sample installation (once) and
# starts Velmora on it.
set -euo pipefail
cd "$(dirname "$0")/.."
top="$PWD"
bash scripts/install-deps.sh
bash scripts/build.sh

sample="$top/sample"
if [ ! -f "$sample/prefix/system.reg" ]; then
    rm -rf "$sample"
    "$top/build/bin/make-sample-sim" "$sample"
fi

cd "$sample/work"
export WINEPREFIX="$sample/prefix"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
    # Without a display the windows cannot open; the batch program runs the
    # same four stages, so the sample is still worked through end to end.
    echo "No display found: running the four stages with velmora-cli instead of the windows."
    echo
    status=0
    "$top/build/bin/velmora-cli" --seed=2002 --compile --quiet || status=$?
    echo
    if [ "$status" -eq 0 ]; then
        echo "The report of every decision is $sample/work/report.txt;"
        echo "the new traffic was compiled into the sample's traffic file."
    else
        echo "velmora-cli stopped with exit status $status." >&2
    fi
    echo "To work in the windows, run this script again from a desktop session"
    echo "(or start $top/build/bin/velmora in $sample/work with WINEPREFIX=$sample/prefix)."
    exit "$status"
fi
exec "$top/build/bin/velmora"
