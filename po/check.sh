#!/bin/sh
# Fails when a text of the program is missing from po/quorvane.pot, or when a shipped catalogue
# lacks a translation, has a fuzzy one, or breaks a placeholder or an accelerator.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
fresh=$(mktemp --suffix=.pot)
trap 'rm -f "$fresh"' EXIT
"$top/po/update-pot.sh" "$fresh"
status=0
if ! msgcmp --use-untranslated "$top/po/quorvane.pot" "$fresh"; then
    echo "po/quorvane.pot lacks texts of the program: run po/update-pot.sh --merge" >&2
    status=1
fi
for po in "$top"/po/*.po; do
    msgfmt -c --check-accelerators='&' -o /dev/null "$po" 2>&1 | grep -v "should not contain the '\\\\r' escape" >&2 || true
    msgfmt -c --check-accelerators='&' -o /dev/null "$po" 2>/dev/null || status=1
    [ "$(basename "$po")" = en.po ] && continue # English needs no entry
    msgcmp "$po" "$top/po/quorvane.pot" || status=1
    if [ -n "$(msgattrib --only-fuzzy --no-obsolete "$po")" ]; then
        echo "$po: fuzzy entries" >&2
        status=1
    fi
done
exit $status
