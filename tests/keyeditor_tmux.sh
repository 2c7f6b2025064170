#!/usr/bin/env bash
# Drives KTBEDIT's key editor in tmux as a user would: F4, A01 chosen on the picture, a text typed
# on the SHIFT level, stored, saved with F2; ktbc compiles the equivalent source and KTBINFO shows
# both tables identical. Then Copy key and Swap keys through the Utilities menu, checked the
# same way against the table before them.
set -uo pipefail
bin=${KTB_BIN:?KTB_BIN not set}
src=${KTB_SRC:?KTB_SRC not set}
. "$(dirname "$0")/tmux_lib.sh"
# KTBINFO of a file as the editor saves it (ktbc lays out blocks in its own order).
info() { "$bin/KTBINFO" -s "$1" "$work/norm.ktb" && "$bin/KTBINFO" "$work/norm.ktb"; }

cp "$src/examples/birch_us.kts" "$work/"
(cd "$work" && "$bin/ktbc" birch_us.kts >/dev/null) || { echo "ktbc failed"; exit 1; }
tm -f /dev/null new-session -d -s s -x 80 -y 25 \
    "cd $work; KTBKBD=$work/none KTBCFG=$work/KTBEDIT.CFG $bin/KTBEDIT birch_us.ktb; echo DONE; sleep 60"
wait_for "F1 Help  F2 Save" || fail "the editor did not come up"
wait_gone "Firmware:" || fail "the information box did not close"

# F4, the bar starts on A01: Enter opens the Edit Key dialog on it.
keys F4
wait_for "Birch" || fail "F4 did not show the picture"
keys Enter
wait_for "Edit Key" || fail "Enter on A01 did not open the Edit Key dialog"
screen | grep -q "Keyposition   A01" || fail "the dialog is not on A01"
# A new level for the SHIFT level: Ctrl+PgDn, the text, Alt+S, Enter stores it.
keys C-NPage
wait_for "New level of" || fail "Ctrl+PgDn did not prepare a new level"
type_text "HELLO{Enter}"
keys M-s
keys Enter
wait_for "Level 1 of" || fail "the stored SHIFT level is not shown"
screen | grep -q "Assignment:   HELLO{Enter}" || fail "the stored text is not shown"
keys Escape
wait_for "Birch" || fail "Esc did not go back to the picture"
keys Escape
wait_for "F1 Help  F2 Save" || fail "Esc did not leave the picture"
screen | grep -q "Free:.*\*" || fail "the free bytes show no modified mark"
keys F2
sleep 0.5
# The equivalent source: the example with the SHIFT level of A01 stated again.
cp "$work/birch_us.kts" "$work/equiv.kts"
printf '%s\n' 'A01+S-C-A/K: "HELLO{Enter}"' >>"$work/equiv.kts"
(cd "$work" && "$bin/ktbc" equiv.kts >/dev/null) || fail "ktbc failed on the equivalent source"
info "$work/equiv.ktb" >"$work/expected.txt"
[ -n "$(name_in "$work" birch_us.ktb)" ] || fail "F2 saved no file"
info "$work/$(name_in "$work" birch_us.ktb)" >"$work/saved.txt"
diff "$work/expected.txt" "$work/saved.txt" || fail "the saved table differs from ktbc's"

# Copy key: A01 onto A05, both typed.
keys M-u
wait_for "Swap keys" || fail "Alt+U did not open the Utilities menu"
keys c
wait_for "Source" || fail "Copy key did not open its dialog"
keys C-y
type_text "A01"
keys Tab
keys C-y
type_text "A05"
keys Enter
wait_gone "Source" || fail "the Copy key dialog did not close"
# Swap keys: A02 chosen on the picture (the bar is on A01: Right), A03 typed.
keys M-u
keys s
wait_for "Key1" || fail "Swap keys did not open its dialog"
keys Enter
wait_for "Birch" || fail "Enter on an empty position did not show the picture"
keys Right
keys Enter
wait_for "Key1 *A02" || fail "the picture did not fill in A02"
keys Tab
keys C-y
type_text "A03"
keys Enter
wait_gone "Key1" || fail "the Swap keys dialog did not close"
keys F2
sleep 0.5
info "$work/$(name_in "$work" birch_us.ktb)" >"$work/after.txt"
# Expected: key 4 holds key 0's levels, keys 1 and 2 changed places.
awk '$1 == "key" && $2 == 4 { next }
     $1 == "key" && $2 == 0 { print; $2 = 4; print; next }
     $1 == "key" && $2 == 1 { $2 = 2; print; next }
     $1 == "key" && $2 == 2 { $2 = 1; print; next }
     $1 != "size" { print }' "$work/saved.txt" | sort >"$work/want.txt"
grep -v '^size' "$work/after.txt" | sort >"$work/got.txt"
diff "$work/want.txt" "$work/got.txt" || fail "Copy key and Swap keys gave another table"

keys M-x
wait_for "Do you want to exit" || fail "Alt+X did not ask to exit"
keys y
wait_for DONE || fail "the editor did not end"

[ $failures -eq 0 ] && echo "all key editor checks passed"
exit $failures
