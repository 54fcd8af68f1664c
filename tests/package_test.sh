#!/usr/bin/env bash
# Builds the Debian package of the build into a temporary folder, unpacks it and runs the
# packaged command line; the package must name its dependencies.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
deb=$(ls "$work"/quorvane_*.deb)
info=$(dpkg-deb -I "$deb")
for needed in libqt6core6 libqt6widgets6 libcups2 libcurl4; do
  grep -q "^ Depends:.*$needed" <<<"$info" || fail "no dependency on $needed: $info"
done
dpkg-deb -x "$deb" "$work/root"
models=$(cd "$work" && "$work/root/usr/bin/quorvane-cli" models)
[ "$(wc -l <<<"$models")" -ge 20 ] || fail "the packaged quorvane-cli models printed: $models"
[ -f "$work/root/usr/share/quorvane/locale/de/LC_MESSAGES/default.mo" ] || fail "no catalogues"
echo "PASS"
