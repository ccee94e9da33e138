#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. The Windows build
# comes first: the Linux build's tests run it under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build-windows.sh
bash scripts/build.sh
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
