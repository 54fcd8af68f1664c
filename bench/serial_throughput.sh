#!/usr/bin/env bash
# Serial delivery time of quorvane-cli send against `cat FILE > DEVICE`, both through the same
# kind of pty pair (socat), measured from the sender's start until the reader at the other end
# has every byte. A pty takes the bytes as fast as it can; the baud rate does not pace it.
#
# Sends a file of MIB MiB (and a 16 MiB one, to show that our peak memory does not grow with the
# file) several times, alternating our sender and cat.
#
# Usage: bench/serial_throughput.sh [runs] [MIB]   (default 5 runs of each sender, 64 MiB)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
mib=${2:-64}

scripts/deps.sh socat time bc
[ -x build/src/quorvane-cli ] || scripts/build.sh
cli=$PWD/build/src/quorvane-cli

work=$(mktemp -d)
cleanup() {
  # The pty pair and its reader are started inside each timed run: found by the folder's name.
  pkill -f "$work/tty" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

big=$work/firmware.n2
small=$work/small.n2
head -c $((mib * 1024 * 1024)) /dev/urandom >"$big"
head -c $((16 * 1024 * 1024)) /dev/urandom >"$small"
: >"$work/settings.ini"

# Runs one sender into a fresh pty pair and waits until the reader has the whole file; prints
# "seconds peak_kib".
timed() {
  local file=$1 size
  shift
  size=$(stat -c %s "$file")
  rm -f "$work/ttyA" "$work/ttyB"
  socat pty,raw,echo=0,link="$work/ttyA" pty,raw,echo=0,link="$work/ttyB" &
  local link_pid=$!
  for _ in $(seq 200); do [ -e "$work/ttyA" ] && [ -e "$work/ttyB" ] && break; sleep 0.01; done
  head -c "$size" "$work/ttyB" >/dev/null &
  local status=0
  time_delivery $! "$@" || status=1
  kill "$link_pid" 2>/dev/null || true
  wait "$link_pid" 2>/dev/null || true
  return $status
}

ours() {
  timed "$1" "$cli" --settings "$work/settings.ini" send -y --model 19 --file "$1" \
    --serial "$work/ttyA" --no-wait
}

theirs() {
  timed "$1" sh -c 'cat "$1" >"$2"' sh "$1" "$work/ttyA"
}

. bench/compare.sh
compare_senders cat "$mib MiB" "16 MiB" 0.85 "serial (pty) vs cat"
