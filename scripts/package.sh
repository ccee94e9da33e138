#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package of Velmora:
# build/velmora_<version>_<architecture>.deb, with the dependencies that
# dpkg-shlibdeps finds and Wine recommended.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
cd build
cpack -G DEB
package="$(ls -t velmora_*.deb | head -n 1)"
echo
echo "Install it with: sudo apt install $PWD/$package"
