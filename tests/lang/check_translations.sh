#!/usr/bin/env bash
# Runs lupdate over the program's sources into a copy of the English
# translation and fails when any text of the sources has no finished English
# (a new or changed text) or the file holds an entry the sources no longer
# have. The file itself is left alone.
#   check_translations.sh LUPDATE TS_FILE SOURCE_LIST INCLUDE_DIR
set -euo pipefail
lupdate=$1 ts=$2 sources=$3 include=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy="$work/$(basename "$ts")"
cp "$ts" "$copy"
"$lupdate" -locations none -source-language ja -target-language en -I "$include" \
  "@$sources" -ts "$copy" >"$work/lupdate.log" 2>&1 || {
  cat "$work/lupdate.log" >&2
  exit 1
}
status=0
# Entries lupdate marked: new or changed texts, and texts gone from the sources.
if grep -n -B2 'type="unfinished"\|type="vanished"\|type="obsolete"' "$copy" >"$work/marked"; then
  echo "The English translation is not up to date with the sources:" >&2
  grep -o '<source>[^<]*</source>\|type="[a-z]*"' "$work/marked" | paste - - >&2 || true
  status=1
fi
# An entry with an empty translation is no translation either.
if grep -n '<translation></translation>\|<translation/>\|<numerusform></numerusform>' "$copy" >&2; then
  echo "Empty translations (above)." >&2
  status=1
fi
if [ $status -ne 0 ]; then
  echo "Bring it up to date: cmake --build <build> --target update_translations, then" \
    "translate the entries marked unfinished in $ts." >&2
fi
exit $status
