#!/usr/bin/env bash
# Installs what is missing, builds, makes the sample installation (once) and
# starts Velmora on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
sample="$PWD/sample"
if [ ! -f "$sample/prefix/system.reg" ]; then
    ./build/bin/make-sample-sim "$sample"
fi
cd "$sample/work" 2>/dev/null || cd "$sample"
WINEPREFIX="$sample/prefix" exec "$OLDPWD/build/bin/velmora"
