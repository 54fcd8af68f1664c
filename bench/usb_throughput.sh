#!/usr/bin/env bash
# USB (print spooler) delivery time of quorvane-cli send against lp -o raw, both to the same
# queue of a private CUPS server whose socket:// device is a local listener.
#
# Sends a file of MIB MiB (and a 16 MiB one, to show that our peak memory does not grow with the
# file) several times, alternating our sender and lp, and measures from the sender's start until
# the listener has received the whole job. Prints both rates, the median ratio and the peak
# memory of our sender.
#
# Usage: bench/usb_throughput.sh [runs] [MIB]   (default 5 runs of each sender, 64 MiB)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
mib=${2:-64}
big_label="$mib MiB"
small_label="16 MiB"

scripts/deps.sh socat time bc iproute2
[ -x build/src/quorvane-cli ] || scripts/build.sh
cli=$PWD/build/src/quorvane-cli

work=$(mktemp -d)
chmod 755 "$work" # the backends run as the user lp
cupsd_pid=""
listener_pid=""
cleanup() {
  [ -n "$listener_pid" ] && kill "$listener_pid" 2>/dev/null || true
  [ -n "$cupsd_pid" ] && kill "$cupsd_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A private CUPS server on a socket of its own.
mkdir -p "$work"/etc/ppd "$work"/spool/tmp "$work"/state "$work"/cache "$work"/log
cat >"$work/etc/cups-files.conf" <<CONF
ServerRoot $work/etc
RequestRoot $work/spool
TempDir $work/spool/tmp
StateDir $work/state
CacheDir $work/cache
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
User lp
Group lp
SystemGroup root
CONF
cat >"$work/etc/cupsd.conf" <<CONF
Listen $work/cups.sock
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
Printcap $work/printcap
LogLevel warn
<Location />
  Order allow,deny
  Allow @LOCAL
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
/usr/sbin/cupsd -f -c "$work/etc/cupsd.conf" -s "$work/etc/cups-files.conf" &
cupsd_pid=$!
export CUPS_SERVER=$work/cups.sock
for _ in $(seq 200); do lpstat -r >/dev/null 2>&1 && break; sleep 0.05; done
lpstat -r >/dev/null || { echo "cupsd did not start" >&2; exit 1; }

port=$((20000 + RANDOM % 20000))
# The server may answer lpstat a moment before it takes requests that change it.
for _ in $(seq 50); do lpadmin -p Bench -E -v "socket://127.0.0.1:$port" 2>/dev/null && break; sleep 0.1; done
lpstat -p Bench >/dev/null || { echo "the queue could not be added" >&2; exit 1; }

big=$work/firmware.n2
small=$work/small.n2
head -c $((mib * 1024 * 1024)) /dev/urandom >"$big"
head -c $((16 * 1024 * 1024)) /dev/urandom >"$small"
: >"$work/settings.ini"

# Runs one sender and waits until the listener has the whole job; prints "seconds peak_kib".
timed() {
  socat -u "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr" OPEN:/dev/null &
  listener_pid=$!
  for _ in $(seq 200); do
    ss -ltn "sport = :$port" 2>/dev/null | grep -q LISTEN && break
    sleep 0.01
  done
  time_delivery "$listener_pid" "$@"
  listener_pid=""
}

ours() {
  timed "$cli" --settings "$work/settings.ini" send -y --model 19 --file "$1" --usb \
    --printer Bench --no-wait
}

theirs() {
  timed lp -d Bench -o raw "$1"
}

. bench/compare.sh
compare_senders lp "$big_label" "$small_label" 0.95 "USB spooler vs lp -o raw"
