#!/usr/bin/env bash
# Makes the pictures of every window in docs/ from the build in build/: the
# stages run on the sample installation, each window drawn on the offscreen
# platform, at 100 % (name.png) and at 200 % (name_200.png).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target make_screenshots
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=1 build/bin/make_screenshots "$PWD/docs" ""
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 build/bin/make_screenshots "$PWD/docs" _200
