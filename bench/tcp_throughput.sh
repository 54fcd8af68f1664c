#!/usr/bin/env bash
# Raw TCP throughput of quorvane-cli send against socat, both to the same kind of local sink.
#
# Sends a 1 GiB file (and a 64 MiB one, to show that our peak memory does not grow with the file)
# several times, alternating our sender and socat, process start included, and prints both
# throughputs, the median ratio and the peak memory of our sender.
#
# Usage: bench/tcp_throughput.sh [runs]   (default 5 runs of each sender)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}

scripts/deps.sh socat time bc
[ -x build/src/quorvane-cli ] || scripts/build.sh
cli=$PWD/build/src/quorvane-cli

work=$(mktemp -d)
sink_pid=""
cleanup() {
  [ -n "$sink_pid" ] && kill "$sink_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

big=$work/firmware.kx
small=$work/small.kx
head -c $((1024 * 1024 * 1024)) /dev/urandom >"$big"
head -c $((64 * 1024 * 1024)) /dev/urandom >"$small"
: >"$work/settings.ini"

port=$((20000 + RANDOM % 20000))

# A sink: accepts one connection on 127.0.0.1:$port and throws the bytes away.
start_sink() {
  socat -u TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr OPEN:/dev/null &
  sink_pid=$!
  for _ in $(seq 200); do
    if (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; then
      # That probe was the sink's one connection: start a fresh sink for the real run.
      wait "$sink_pid" 2>/dev/null || true
      socat -u TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr OPEN:/dev/null &
      sink_pid=$!
      sleep 0.05
      return
    fi
    sleep 0.01
  done
  echo "the sink did not start" >&2
  exit 1
}

# Runs one sender; prints "seconds peak_kib".
timed() {
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f "%M" -o "$work/rss" "$@" >/dev/null
  end=$(date +%s.%N)
  wait "$sink_pid" 2>/dev/null || true
  sink_pid=""
  echo "$(echo "$end - $start" | bc -l) $(cat "$work/rss")"
}

ours() {
  start_sink
  timed "$cli" --settings "$work/settings.ini" send --model 5 --file "$1" \
    --ethernet 127.0.0.1 --ip-port "$port" --no-wait
}

theirs() {
  start_sink
  timed socat -u "OPEN:$1" "TCP:127.0.0.1:$port"
}

. bench/compare.sh
compare_senders socat "1 GiB" "64 MiB" 0.95 "raw TCP vs socat"
