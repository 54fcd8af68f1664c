# Sourced by the benches. Pairs our command against its peer in one run: `ours` and `theirs`
# (functions of the bench, each running its command once and printing "seconds peak_kib") run
# alternately, and the medians, their ratio and our peak memory are printed, last as one line
#   RESULT<TAB>case<TAB>ours s<TAB>peer s<TAB>ratio ours/peer<TAB>our peak KiB<TAB>remark
# which bench/all.sh gathers into its table.

# Runs a command, its output thrown away; prints "seconds peak_kib" (wall time from the start of
# the process to its end).
time_command() {
  local rss_file start end
  rss_file=$(mktemp)
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$rss_file" "$@" >/dev/null 2>&1 || {
    echo "failed: $*" >&2
    rm -f "$rss_file"
    return 1
  }
  end=$(date +%s%N)
  echo "$(echo "($end - $start) / 1000000000" | bc -l) $(tail -n 1 "$rss_file")"
  rm -f "$rss_file"
}

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

# pair_runs CASE RUNS PEER_NAME [REMARK]
pair_runs() {
  local case_name=$1 runs=$2 peer=$3 remark=${4:-}
  local i t_ours t_theirs rss peak=0 ours_s=() theirs_s=()
  local out
  for i in $(seq "$runs"); do
    out=$(ours) || { echo "run $i: ours failed" >&2; exit 1; }
    read -r t_ours rss <<<"$out"
    out=$(theirs) || { echo "run $i: $peer failed" >&2; exit 1; }
    read -r t_theirs _ <<<"$out"
    ours_s+=("$t_ours")
    theirs_s+=("$t_theirs")
    [ "$rss" -gt "$peak" ] && peak=$rss
    printf 'run %d: ours %.4f s (peak %d KiB), %s %.4f s\n' "$i" "$t_ours" "$rss" "$peer" "$t_theirs"
  done
  local m_ours m_theirs
  m_ours=$(median "${ours_s[@]}")
  m_theirs=$(median "${theirs_s[@]}")
  printf 'median: ours %.4f s, %s %.4f s, ratio %.3f; our peak memory %d KiB\n' \
    "$m_ours" "$peer" "$m_theirs" "$(echo "$m_ours / $m_theirs" | bc -l)" "$peak"
  printf 'RESULT\t%s\t%.4f\t%.4f\t%.3f\t%d\t%s\n' "$case_name" "$m_ours" "$m_theirs" \
    "$(echo "$m_ours / $m_theirs" | bc -l)" "$peak" "$remark"
}
