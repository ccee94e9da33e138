#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. The Linux build
# comes first, as the Windows installer takes its manual; the Linux build's
# tests then run the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
bash scripts/build-windows.sh
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
