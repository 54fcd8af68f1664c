#!/usr/bin/env bash
# Builds the Debian package and a tar.gz of the installed tree (prefix /usr) into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
cd build
cpack -G DEB
cpack -G TGZ
ls -l quorvane*.deb quorvane*.tar.gz
