#!/usr/bin/env bash
# quorvane-cli's start-up: `quorvane-cli models` as a whole process against a trivial Qt console
# program that prints as many lines.
#
# Usage: bench/cli_start.sh [runs]   (default 31 pairs)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-31}

scripts/deps.sh time bc
[ -x build/bench/trivial-cli ] || scripts/build.sh
cmake --build build -j2 --target quorvane-cli trivial-cli >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/settings.ini"
export HOME=$work XDG_CONFIG_HOME=$work/config

ours() { time_command build/src/quorvane-cli --settings "$work/settings.ini" models; }
theirs() { time_command build/bench/trivial-cli; }

. bench/pair.sh
ours >/dev/null
theirs >/dev/null
pair_runs "quorvane-cli models" "$runs" "trivial Qt program"
