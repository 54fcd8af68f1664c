#!/usr/bin/env bash
# Every bench, one after the other, and one table of their results: case, our median, the peer's
# median, the ratio of the two (below 1: we are faster), our peak memory, and for transfers our
# peak memory at the smaller size. Each bench's own output goes to bench-logs/NAME.log.
#
# Usage: bench/all.sh [runs]   (default 5 runs of each transfer, 31 of each start-up)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-}

scripts/deps.sh bsdextrautils # column

mkdir -p bench-logs
results=()
# A bench and the size of its file in MiB, where it takes one.
for entry in window_start cli_start serial_throughput:64 usb_throughput:64 usb_throughput:256 \
  download_throughput:256 tcp_throughput ftp_throughput; do
  bench=${entry%%:*}
  size=""
  [ "$entry" != "$bench" ] && size=${entry#*:}
  log=bench-logs/$bench${size:+-$size}.log
  echo "== $bench${size:+ ($size MiB)}" >&2
  args=()
  if [ -n "$size" ]; then
    args=("${runs:-5}" "$size")
  elif [ -n "$runs" ]; then
    args=("$runs")
  fi
  if ! bash "bench/$bench.sh" "${args[@]}" >"$log" 2>&1; then
    tail -20 "$log" >&2
    results+=("$(printf '%s\tfailed\t\t\t\tsee %s' "$bench" "$log")")
    continue
  fi
  while IFS= read -r line; do results+=("${line#RESULT	}"); done < <(grep '^RESULT	' "$log")
done

{
  printf 'case\tours (s)\tpeer (s)\tours/peer\tour peak (KiB)\tremark\n'
  printf '%s\n' "${results[@]}"
} | column -t -s $'\t'
