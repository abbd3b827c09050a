#!/usr/bin/env bash
# Every row of a parameterised test is named in the log: its test name is
# the row's name ("Table/PitchTest.Frequency/a4At440", never ".../0"), and
# gtest shows the row as something a reader can read ("GetParam() =
# a4At440", never "48-byte object <8C-04 73-76 ...>"), which a row type gets
# by a PrintTo beside it.
#   check_test_names.sh TEST_PROGRAM...
set -u
export QT_QPA_PLATFORM=offscreen
status=0
for program in "$@"; do
    if ! listing=$("$program" --gtest_list_tests 2>/dev/null); then
        echo "$program: cannot list its tests"
        status=1
        continue
    fi
    bad=$(printf '%s\n' "$listing" | awk -v program="$(basename "$program")" '
        /^[^ ]/ { suite = $1; next }
        {
            name = $1
            if (suite ~ /\// && name ~ /\/[0-9]+$/)
                print program ": " suite name " is named by its number"
            if ($0 ~ /GetParam\(\) = [0-9]+-byte object/)
                print program ": " suite name " shows its parameter as bytes"
        }')
    if [ -n "$bad" ]; then
        printf '%s\n' "$bad"
        status=1
    fi
done
exit $status
