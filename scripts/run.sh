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

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: Velmora is a desktop program; start it from a desktop session." >&2
fi
cd "$sample/work"
WINEPREFIX="$sample/prefix" exec "$top/build/bin/velmora"
