#!/usr/bin/env bash
# Builds the fuzzers with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) into
# build-fuzz/ and runs them.
#   scripts/fuzz.sh                 a short run of each (the CTest tests of build-fuzz)
#   scripts/fuzz.sh SECONDS [NAME]  each fuzzer (or NAME) for SECONDS, new inputs kept in
#                                   build-fuzz/fuzz/found/NAME; prints its executions
# A finding (crash, sanitizer report, a run over its memory or time limit) fails the script and
# leaves the input in build-fuzz/fuzz/found/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh clang libclang-rt-dev
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVANE_WARNINGS_AS_ERRORS=ON -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_FUZZERS=ON \
  "-DQUORVANE_SANITIZE=address;undefined"
cmake --build build-fuzz -j2 --target fuzzers

export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
if [ $# -eq 0 ]; then
  cd build-fuzz && exec ctest --output-on-failure --no-tests=error -L fuzz
fi

seconds=$1
shift
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(fuzz_mocatalogue fuzz_infopage fuzz_inifile fuzz_cliargs)
for name in "${names[@]}"; do
  found=build-fuzz/fuzz/found/$name
  mkdir -p "$found"
  log=build-fuzz/fuzz/$name.log
  echo "== $name, $seconds s"
  # Findings go beside the found inputs.
  if ! "build-fuzz/fuzz/$name" -max_total_time="$seconds" -rss_limit_mb=1024 -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$found/" "$found" "fuzz/corpus/$name" \
      >"$log" 2>&1; then
    tail -60 "$log"
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$log"
done
