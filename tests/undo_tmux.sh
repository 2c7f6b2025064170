#!/usr/bin/env bash
# Undo and redo in KTBEDIT as a user meets them in tmux: a chain of edits (Protect all keys, a
# SHIFT level stored on A01, the Sound dialog, Matrix size, Copy key) undone step by step with
# Ctrl+Z, each step named in the bottom row, until the table is back as it was loaded and the
# "*" goes; Ctrl+Y brings a step back and the mark with it. F2 then saves a file that KTBDIFF
# finds equal to the one loaded.
set -uo pipefail
bin=${KTB_BIN:?KTB_BIN not set}
src=${KTB_SRC:?KTB_SRC not set}
. "$(dirname "$0")/tmux_lib.sh"
marked() { screen | tail -1 | grep -q 'Free: *-\?[0-9]* \*'; }

cp "$src/examples/birch_us.kts" "$work/"
(cd "$work" && "$bin/ktbc" birch_us.kts >/dev/null) || { echo "ktbc failed"; exit 1; }
cp "$work/birch_us.ktb" "$work/loaded.ktb"
tm -f /dev/null new-session -d -s s -x 80 -y 25 \
    "cd $work; KTBKBD=$work/none KTBCFG=$work/KTBEDIT.CFG $bin/KTBEDIT birch_us.ktb; echo DONE; sleep 60"
wait_for "F1 Help  F2 Save" || fail "the editor did not come up"
wait_gone "Firmware:" || fail "the information box did not close"
keys C-z
wait_fixed "Nothing to undo" || fail "Ctrl+Z on a table just loaded did not say there is nothing to undo"

# The chain of edits.
keys M-u
keys p
keys F4
wait_for "Birch" || fail "F4 did not show the picture"
keys Enter
wait_for "Edit Key" || fail "Enter on A01 did not open the Edit Key dialog"
keys C-NPage
type_text "HELLO"
keys M-s
keys Enter
keys Escape
keys Escape
wait_for "F1 Help  F2 Save" || fail "Esc did not leave the picture"
keys M-e
keys s
wait_for "Sound parameter" || fail "Edit, Sound did not open"
keys C-y
type_text "50"
keys Enter
wait_gone "Sound parameter" || fail "the Sound dialog did not close"
keys M-c
keys s
wait_for "Keyboard size" || fail "Configuration, Matrix size did not open"
keys Down
keys Space
keys Enter
wait_gone "Keyboard size" || fail "the Keyboard size dialog did not close"
keys M-u
keys c
wait_for "Source" || fail "Copy key did not open its dialog"
keys C-y
type_text "A01"
keys Tab
keys C-y
type_text "A05"
keys Enter
wait_gone "Source" || fail "the Copy key dialog did not close"
marked || fail "the edits left no modified mark"

# Undone one by one, newest first.
for step in "Copy key A05" "Matrix size" "Sound" "Edit key A01" "Protect all keys"; do
    keys C-z
    wait_fixed "Undone: $step" 30 || fail "Ctrl+Z did not undo \"$step\": $(screen | tail -1)"
    if [ "$step" = "Protect all keys" ]; then
        marked && fail "back at the loaded table the modified mark still shows"
    else
        marked || fail "after undoing \"$step\" the modified mark is gone too early"
    fi
done
keys C-z
wait_fixed "Nothing to undo" 30 || fail "a sixth Ctrl+Z found something to undo"
keys C-y
wait_fixed "Redone: Protect all keys" 30 || fail "Ctrl+Y did not redo Protect all keys"
marked || fail "the redone change shows no modified mark"
keys C-z
wait_fixed "Undone: Protect all keys" 30 || fail "Ctrl+Z after Ctrl+Y did not undo again"
marked && fail "the modified mark came back after undoing the redo"

keys F2
sleep 0.5
"$bin/KTBDIFF" "$work/loaded.ktb" "$work/birch_us.ktb" >"$work/diff.txt" 2>&1
rc=$?
[ $rc -eq 0 ] || fail "KTBDIFF finds the saved table changed (exit $rc): $(cat "$work/diff.txt")"

keys M-x
wait_for "Do you want to exit" || fail "Alt+X did not ask to exit"
keys y
wait_for DONE || fail "the editor did not end"

[ $failures -eq 0 ] && echo "all undo checks passed"
exit $failures
