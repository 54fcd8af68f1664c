#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the tree elsewhere, and uses the installed
# programs as a user would: the command line, the window in German started from another working
# directory (its texts from the installed catalogues), its icon as the window system sees it, and
# the desktop files checked by the desktop's own validators.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/usr" >/dev/null
mv "$work/usr" "$work/moved" # a relocated tree finds its catalogues all the same
root=$work/moved
cd "$work" # neither the build tree nor the installed one

# The command line runs from the installed tree.
models=$("$root/bin/quorvane-cli" models)
[ "$(wc -l <<<"$models")" -ge 20 ] || fail "quorvane-cli models printed: $models"

# ... and speaks German from the installed catalogues.
printf 'x' >"$work/fw.tfw"
out=$(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=de_DE.UTF-8 "$root/bin/quorvane-cli" \
  send --model nosuchmodel --ethernet 127.0.0.1 -n --file "$work/fw.tfw" 2>&1) && fail "send passed"
grep -q nosuchmodel <<<"$out" || fail "no error about the model: $out"
grep -q "no printer model is named" <<<"$out" && fail "the command line spoke English: $out"

# The window, offscreen, with German stored as its language; debug mode says where its texts
# come from.
home=$work/home
mkdir -p "$home/.config/tav/quorvane"
printf '[Global]\nAppLanguage=de_DE\n' >"$home/.config/tav/quorvane/quorvane.ini"
start_window() { # platform, log file
  env -u LANGUAGE -u LC_ALL HOME="$home" XDG_CONFIG_HOME="$home/.config" QT_QPA_PLATFORM="$1" \
    "$root/bin/quorvane" --debug >"$2" 2>&1 &
  pids+=($!)
}
start_window offscreen "$work/window.log"
for _ in $(seq 100); do grep -q "quorvane: language" "$work/window.log" && break; sleep 0.1; done
line=$(grep "quorvane: language" "$work/window.log") || fail "no language line: $(cat "$work/window.log")"
catalogue="$root/share/quorvane/locale/de/LC_MESSAGES/default.mo"
grep -qF "language de_DE, texts from $catalogue" <<<"$line" || fail "$line"
grep -qF '"&File" is "&File"' <<<"$line" && fail "the window spoke English: $line"
kill "${pids[-1]}"

# The title bar icon, as an X server sees it.
if command -v xvfb-run >/dev/null && command -v xprop >/dev/null; then
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    "$0" --debug >/dev/null 2>&1 & pid=$!
    for _ in $(seq 100); do
      ids=$(xwininfo -root -tree | awk "/\"Quorvane  \*\*\*\*\* DEBUG MODE \*\*\*\*\*\"/ {print \$1}")
      [ -n "$ids" ] && break; sleep 0.1
    done
    sleep 0.5
    found=1
    for id in $ids; do xprop -id "$id" _NET_WM_ICON | grep -q "Icon (" && found=0; done
    kill $pid
    exit $found' "$root/bin/quorvane" || fail "the window has no icon of its own"
else
  echo "SKIP: the window icon (xvfb-run or xprop missing)"
fi

desktop-file-validate "$root/share/applications/org.quorvane.Quorvane.desktop"
appstreamcli validate --no-net "$root/share/metainfo/org.quorvane.Quorvane.metainfo.xml"
[ -f "$root/share/icons/hicolor/scalable/apps/org.quorvane.Quorvane.svg" ] || fail "no scalable icon"
[ -f "$root/share/icons/hicolor/48x48/apps/org.quorvane.Quorvane.png" ] || fail "no 48 px icon"
[ -f "$root/share/man/man1/quorvane-cli.1" ] || fail "no manual page"
grep -q -- "--model" "$root/share/bash-completion/completions/quorvane-cli" || fail "no completion"
echo "PASS"
