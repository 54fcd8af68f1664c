#!/usr/bin/env bash
# Configures and builds into build/ (two jobs: the machines here have two cores).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_WARNINGS_AS_ERRORS=ON "$@"
cmake --build build -j2
