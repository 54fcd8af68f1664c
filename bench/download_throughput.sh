#!/usr/bin/env bash
# A download with its SHA-256 check: `quorvane-cli check-update --download FILE` (the page, then
# the file, hashed as it arrives) against `curl -o FILE` followed by `sha256sum FILE`, both from
# the same local web server (Python's http.server on 127.0.0.1).
#
# Downloads a file of MIB MiB (and a 16 MiB one, to show that our peak memory does not grow with
# the file) several times, alternating ours and curl.
#
# Usage: bench/download_throughput.sh [runs] [MIB]   (default 5 runs of each, 256 MiB)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
mib=${2:-256}

scripts/deps.sh curl time bc python3 coreutils
[ -x build/src/quorvane-cli ] || scripts/build.sh
cli=$PWD/build/src/quorvane-cli

work=$(mktemp -d)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/site/big/ftp/media/firmware" "$work/site/small/ftp/media/firmware" "$work/out"
big=$work/site/big/q.deb
small=$work/site/small/q.deb
head -c $((mib * 1024 * 1024)) /dev/urandom >"$big"
head -c $((16 * 1024 * 1024)) /dev/urandom >"$small"
: >"$work/settings.ini"

port=$((20000 + RANDOM % 20000))
base=http://127.0.0.1:$port
# The update page of each size: a newer version, the file's address and its checksum.
for size in big small; do
  sum=$(sha256sum "$work/site/$size/q.deb" | cut -d' ' -f1)
  printf '<META HTTP-EQUIV="%s" CONTENT="%s">\r\n' Version 99.0 FileName q.deb \
    DownloadURL "$base/$size/q.deb" SHA256 "$sum" \
    >"$work/site/$size/ftp/media/firmware/Quorvane.txt"
done
python3 -m http.server --bind 127.0.0.1 --directory "$work/site" "$port" >/dev/null 2>&1 &
server_pid=$!
for _ in $(seq 200); do curl -sf -o /dev/null "$base/big/q.deb" -r 0-0 && break; sleep 0.05; done


# Exit status 10: a newer version was found (and downloaded).
ours() {
  local size=big
  [ "$1" = "$small" ] && size=small
  rm -f "$work/out/q.deb"
  time_command sh -c '"$1" --settings "$2" --server "$3" check-update --download "$4"; [ $? -eq 10 ]' \
    sh "$cli" "$work/settings.ini" "$base/$size" "$work/out/q.deb"
}

theirs() {
  local size=big
  [ "$1" = "$small" ] && size=small
  rm -f "$work/out/q.deb"
  time_command sh -c 'curl -sf -o "$1" "$2" && sha256sum "$1"' sh "$work/out/q.deb" "$base/$size/q.deb"
}

. bench/compare.sh
compare_senders "curl + sha256sum" "$mib MiB" "16 MiB" 0.9 "download + SHA-256 vs curl -o + sha256sum"
