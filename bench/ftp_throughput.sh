#!/usr/bin/env bash
# FTP upload throughput of quorvane-cli send against curl -T, both to the same local FTP server
# (the tests' pyftpdlib printer server on 127.0.0.1).
#
# Uploads a 256 MiB file (and a 32 MiB one, to show that our peak memory does not grow with the
# file) several times, alternating our sender and curl, process start included, and prints both
# throughputs, the median ratio and the peak memory of our sender.
#
# Usage: bench/ftp_throughput.sh [runs]   (default 9 runs of each sender: one upload takes only
# about a quarter of a second here, and single runs scatter by ±10 %)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-9}

scripts/deps.sh curl time bc python3-pyftpdlib
[ -x build/src/quorvane-cli ] || scripts/build.sh
cli=$PWD/build/src/quorvane-cli

work=$(mktemp -d)
# The server keeps what it receives in memory where it can: a disk's write-back makes the
# timings of both senders jump about.
store=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work" "$store"
}
trap cleanup EXIT

big=$work/firmware.tfw
small=$work/small.tfw
head -c $((256 * 1024 * 1024)) /dev/urandom >"$big"
head -c $((32 * 1024 * 1024)) /dev/urandom >"$small"

/usr/bin/python3 tests/fixtures/ftpserver.py "$store" >"$work/server.log" 2>/dev/null &
server_pid=$!
for _ in $(seq 200); do
  grep -q '^port ' "$work/server.log" 2>/dev/null && break
  sleep 0.05
done
port=$(awk '/^port /{print $2; exit}' "$work/server.log")
[ -n "$port" ] || { echo "the FTP server did not start" >&2; exit 1; }
printf '[Global]\nFTPPort=%s\n' "$port" >"$work/settings.ini"

# Runs one sender; prints "seconds peak_kib".
timed() {
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f "%M" -o "$work/rss" "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  rm -f "$store/"*.tfw
  echo "$(echo "$end - $start" | bc -l) $(cat "$work/rss")"
}

ours() {
  timed "$cli" --settings "$work/settings.ini" send -y --model "PELVO 4" --file "$1" \
    --ethernet 127.0.0.1 --no-wait
}

theirs() {
  timed curl -sS -T "$1" --user ftpadmin:quoll "ftp://127.0.0.1:$port/"
}

. bench/compare.sh
compare_senders curl "256 MiB" "32 MiB" 0.95 "FTP upload vs curl -T"
