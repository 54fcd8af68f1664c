# Sourced by the benchmarks: runs the functions `ours FILE` and `theirs FILE` (each prints
# "seconds peak_kib") alternately on $big, $runs times, then once `ours` on $small, and prints
# each run, the medians, the median throughput ratio and our peak memory, and last the RESULT line
# of bench/pair.sh (wall time ours/peer; remark: our peak memory at both sizes).
# Usage: compare_senders THEIR_NAME BIG_LABEL SMALL_LABEL [GOAL] [CASE]   (GOAL: the ratio aimed at)
. bench/pair.sh # time_command, median

compare_senders() {
  local name=$1 big_label=$2 small_label=$3 goal=${4:-0.95} case_name=${5:-$1}
  local size i t_ours t_theirs rss ratio small_peak peak=0
  local ours_s=() theirs_s=() ratios=()
  size=$(stat -c %s "$big")
  local out
  for i in $(seq "$runs"); do
    out=$(ours "$big") || { echo "run $i: quorvane-cli failed" >&2; exit 1; }
    read -r t_ours rss <<<"$out"
    out=$(theirs "$big") || { echo "run $i: $name failed" >&2; exit 1; }
    read -r t_theirs _ <<<"$out"
    ours_s+=("$t_ours")
    theirs_s+=("$t_theirs")
    ratio=$(echo "$t_theirs / $t_ours" | bc -l)
    ratios+=("$ratio")
    [ "$rss" -gt "$peak" ] && peak=$rss
    printf 'run %d: quorvane-cli %.3f s (%.0f MiB/s, peak %d KiB), %s %.3f s (%.0f MiB/s), ratio %.3f\n' \
      "$i" "$t_ours" "$(echo "$size / 1048576 / $t_ours" | bc -l)" "$rss" \
      "$name" "$t_theirs" "$(echo "$size / 1048576 / $t_theirs" | bc -l)" "$ratio"
  done

  local m_ours m_theirs m_ratio
  m_ours=$(median "${ours_s[@]}")
  m_theirs=$(median "${theirs_s[@]}")
  m_ratio=$(median "${ratios[@]}")
  out=$(ours "$small") || { echo "quorvane-cli failed with $small_label" >&2; exit 1; }
  read -r _ small_peak <<<"$out"

  echo
  printf 'quorvane-cli: median %.3f s, %.0f MiB/s\n' "$m_ours" "$(echo "$size / 1048576 / $m_ours" | bc -l)"
  printf '%-13s median %.3f s, %.0f MiB/s\n' "$name:" "$m_theirs" "$(echo "$size / 1048576 / $m_theirs" | bc -l)"
  printf 'median throughput ratio (quorvane-cli / %s): %.3f (goal: at least %s)\n' "$name" "$m_ratio" "$goal"
  printf 'peak memory of quorvane-cli: %d KiB with %s, %d KiB with %s\n' "$peak" "$big_label" "$small_peak" "$small_label"
  printf 'RESULT\t%s, %s\t%.4f\t%.4f\t%.3f\t%d\tpeak %d KiB at %s (%.2f×)\n' "$case_name" "$big_label" \
    "$m_ours" "$m_theirs" "$(echo "$m_ours / $m_theirs" | bc -l)" "$peak" "$small_peak" \
    "$small_label" "$(echo "$peak / $small_peak" | bc -l)"
}

# time_delivery RECEIVER_PID COMMAND...: runs the sender COMMAND, then waits for the receiver (the
# peer that takes the bytes and ends when it has them all); prints "seconds peak_kib": from the
# sender's start until the receiver has every byte, and the sender's peak memory.
# A sender that fails ends the receiver, which would wait for the bytes forever, and the run.
time_delivery() {
  local receiver=$1 rss_file start end
  shift
  rss_file=$(mktemp)
  start=$(date +%s%N)
  if ! /usr/bin/time -f "%M" -o "$rss_file" "$@" >/dev/null 2>&1; then
    echo "failed: $*" >&2
    kill "$receiver" 2>/dev/null || true
    rm -f "$rss_file"
    return 1
  fi
  wait "$receiver"
  end=$(date +%s%N)
  echo "$(echo "($end - $start) / 1000000000" | bc -l) $(tail -n 1 "$rss_file")"
  rm -f "$rss_file"
}
