#!/bin/sh
# Extracts the program's texts into po/quorvane.pot (or the file given), and merges them into
# every catalogue of po/ when asked with --merge.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/po/quorvane.pot}
[ "$out" = --merge ] && out=$top/po/quorvane.pot
cd "$top"
find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort > /tmp/quorvane-pot-files.$$
xgettext --qt --from-code=UTF-8 --keyword= --keyword=tr --keyword=QV_TR_NOOP \
    --keyword=QT_TR_NOOP --keyword=QT_TRANSLATE_NOOP:2 --add-comments=TRANSLATORS: \
    --package-name=Quorvane --msgid-bugs-address= --sort-by-file --no-wrap \
    --files-from=/tmp/quorvane-pot-files.$$ -o "$out" 2>/dev/null
rm -f /tmp/quorvane-pot-files.$$
if [ "${1:-}" = --merge ]; then
    # en.po stays without entries: the program's texts are English already.
    for po in po/*.po; do
        [ "$po" = po/en.po ] && continue
        msgmerge --quiet --update --backup=none --no-wrap "$po" "$out" 2>&1 |
            grep -v "should not contain the '\\\\r' escape" >&2 || true
    done
fi
