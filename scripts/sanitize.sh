#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ and runs the tests of the code there. Fails on any test failure and on any
# sanitizer report, also one from a program a test started (quorvane-cli) whose test passed:
# every report is written to a folder that must stay empty.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVANE_WARNINGS_AS_ERRORS=ON "-DQUORVANE_SANITIZE=address;undefined"
cmake --build build-sanitize -j2

reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
export ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1"

status=0
# The packaging tests and the text checks run no code of the program's own.
(cd build-sanitize && ctest --output-on-failure --timeout 600 -j2 \
  -E '^(install_tree|package_deb|include_layers|catalogues_complete)$') || status=1
if [ -n "$(ls -A "$reports")" ]; then
  echo "Sanitizer reports:" >&2
  for report in "$reports"/*; do
    echo "== $(basename "$report")" >&2
    cat "$report" >&2
  done
  status=1
fi
exit $status
