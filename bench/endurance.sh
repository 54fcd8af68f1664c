#!/usr/bin/env bash
# Endurance: 1,000 updates one after the other on one send thread over raw TCP, and 200 each
# over the printer's FTP server and the print spooler, each against peers in other processes on
# loopback. Prints the program's resident memory and open file descriptors every tenth of each
# run, and whether they stayed flat. Usage: bench/endurance.sh [TCP_COUNT [FTP_COUNT [USB_COUNT]]]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
[ -d build ] || scripts/build.sh
cmake --build build -j2 --target quorvane-endurance
status=0
for run in "tcp ${1:-1000}" "ftp ${2:-200}" "usb ${3:-200}"; do
  set -- $run
  echo "== $1, $2 updates"
  build/bench/quorvane-endurance "$1" "$2" || status=1
  echo
done
exit $status
