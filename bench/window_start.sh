#!/usr/bin/env bash
# The window's start-up: from the start of the process to the first paint of its window, on a
# private X server (Xvfb), against a bare Qt Widgets window built the same way. Both programs end
# themselves once their window has been painted (bench/firstpaint.cpp).
#
# Usage: bench/window_start.sh [runs]   (default 31 pairs)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-31}

scripts/deps.sh xvfb time bc
[ -x build/bench/quorvane-firstpaint ] || scripts/build.sh
cmake --build build -j2 --target quorvane-firstpaint bare-firstpaint >/dev/null

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=:$(head -n 1 "$work/display")
export QT_QPA_PLATFORM=xcb HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work
chmod 700 "$work"

ours() { time_command build/bench/quorvane-firstpaint; }
theirs() { time_command build/bench/bare-firstpaint; }

. bench/pair.sh
ours >/dev/null # the first start reads the files from the disk; not counted
theirs >/dev/null
pair_runs "window: start to first paint" "$runs" "bare Qt window"
