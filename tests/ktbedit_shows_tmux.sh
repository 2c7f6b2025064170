#!/usr/bin/env bash
# KTBEDIT does what it shows, tried in tmux with KBEMU as the keyboard: the table as loaded
# shows no "*" beside the free bytes; the Edit Key dialog moves to a key typed in its position
# field before anything is stored; the "*" compares the table with its file after Read
# keytable, Ctrl+Z and Ctrl+Y; with KBEMU as both the cable and COM1, switching to COM1 lets
# the cable go, so Write and Read reach the keyboard, and their bars are full at the end; a
# failed transfer names its reason; a write to a keyboard that loses bytes shows its retries
# and stops at Esc; the bar of a write that failed shows how far the table went.
set -uo pipefail
bin=${KTB_BIN:?KTB_BIN not set}
src=${KTB_SRC:?KTB_SRC not set}
. "$(dirname "$0")/tmux_lib.sh"
kbemu=
# shellcheck disable=SC2317  # called by the exit trap of tmux_lib.sh
on_exit() { [ -n "$kbemu" ] && kill "$kbemu" 2>/dev/null; }
marked() { screen | tail -1 | grep -q 'Free: *-\?[0-9]* \*'; }
# How far the transfer box's bar is filled: the cells up to its last filled one (the count
# stands on the bar, over the cells in its middle).
bar_cells() {
    local inner
    inner=$(screen | grep -a 'bytes written\|Bytes read' | sed 's/.*║│\(.*\)│║.*/\1/')
    inner=${inner%"${inner##*▓}"}
    printf %s "$inner" | LC_ALL=C.UTF-8 wc -m
}
free_bytes() { screen | tail -1 | sed -n 's/.*Free: *\(-\?[0-9]*\).*/\1/p'; }
menu() {  # File menu entry by its hot letter
    keys F10; keys f; keys "$1"
}

cp "$src/examples/birch_us.kts" "$src/examples/cedar.kts" "$work/"
(cd "$work" && "$bin/ktbc" birch_us.kts >/dev/null && "$bin/ktbc" cedar.kts >/dev/null) ||
    { echo "ktbc failed"; exit 1; }
# One emulated keyboard on one socket, holding another table, as scripts/demo sets it up.
"$bin/KBEMU" --socket "$work/kb.sock" --image "$work/cedar.ktb" >"$work/kbemu.out" 2>&1 &
kbemu=$!
for _ in $(seq 50); do [ -S "$work/kb.sock" ] && break; sleep 0.1; done
tm -f /dev/null new-session -d -s s -x 80 -y 25 \
    "cd $work; KTBKBD=$work/kb.sock KTBCOM1=$work/kb.sock KTBCFG=$work/KTBEDIT.CFG \
     $bin/KTBEDIT birch_us.ktb; echo DONE; sleep 60"
wait_for "F1 Help  F2 Save" || fail "the editor did not come up"
wait_gone "Firmware:" || fail "the information box did not close"
sleep 0.3
marked && fail "the table as loaded from its file shows the mark"

# Edit Key: a new level prepared on A01, then B01 typed in the position field and left.
keys F4
wait_for "Birch" || fail "F4 did not show the picture"
keys Enter
wait_for "Edit Key" || fail "Enter on A01 did not open the Edit Key dialog"
before=$(free_bytes)
for leave in Tab Down Enter; do
    keys C-NPage
    wait_for "New level of" || fail "Ctrl+PgDn did not prepare a new level"
    keys M-k
    keys C-y
    type_text "B01"
    keys "$leave"
    wait_for "Keyposition   B01 *│ Level 1 of 4" ||
        fail "$leave after B01 did not move the dialog to B01's first level"
    screen | grep -qF 'Assignment:   {F6} ' || fail "$leave after B01: the assignment is not B01's: $(screen | grep Assignment)"
    # Enter stores what is shown: B01's first level as it is.
    keys Enter
    keys M-k
    keys C-y
    type_text "A01"
    keys Enter
    wait_for "Keyposition   A01" || fail "Enter after A01 did not go back to A01"
done
keys Escape
keys Escape
wait_for "F1 Help  F2 Save" || fail "Esc did not leave the picture"
[ "$(free_bytes)" = "$before" ] || fail "the Edit Key steps changed the table: $before -> $(free_bytes)"
marked && fail "the Edit Key steps marked the table"

# Read keytable brings the keyboard's other table: marked; Ctrl+Z back to the file's: not.
menu r
wait_for "reading \.\.\. done\." || fail "read not done: $(screen | grep -a reading)"
[ "$(bar_cells)" = 36 ] || fail "the bar of a finished read is not full: $(screen | grep -a 'Bytes read')"
keys Enter
sleep 0.3
marked || fail "the table read from the keyboard, unlike the file, shows no mark"
keys C-z
wait_fixed "Undone: Read keytable" || fail "Ctrl+Z did not undo the read"
marked && fail "the table back as loaded still shows the mark"
keys C-y
wait_fixed "Redone: Read keytable" || fail "Ctrl+Y did not redo the read"
marked || fail "the redone read shows no mark"
keys C-z
sleep 0.3

# COM1 on the same emulated keyboard: the cable connection goes, Write and Read reach it.
menu u
wait_for "Use \.\.\." || fail "no Use dialog"
keys c
keys Enter
wait_for "Data format for read/write keytable" || fail "no data format dialog"
keys Enter  # KBEMU's own format, 9600,O,8,1, is the preset
sleep 0.3
menu w
wait_for "writing \.\.\. \(done\|not ok\)\." || fail "the write on COM1 did not end"
screen | grep -q "writing \.\.\. done\." || fail "the write on COM1 failed: $(screen | grep -a 'written\|reason')"
[ "$(bar_cells)" = 36 ] || fail "the bar of a finished write is not full: $(screen | grep -a 'written')"
table_bytes=$(screen | sed -n 's/.*[^0-9]\([0-9][0-9]*\) bytes written.*/\1/p')
keys Enter
menu r
wait_for "reading \.\.\. \(done\|not possible\)\." || fail "the read on COM1 did not end"
screen | grep -q "reading \.\.\. done\." || fail "the read on COM1 failed"
keys Enter
sleep 0.3

# The keyboard goes away: the failed write names why.
kill "$kbemu"; wait "$kbemu" 2>/dev/null; kbemu=
menu w
wait_for "Invalid parameter" || fail "a write without keyboard gave no error box"
screen | grep -q "kb.sock: " || fail "the error box names no reason"
keys Enter
wait_for "writing \.\.\. not ok\." || fail "no failed write box"
keys Enter
sleep 0.3

# A keyboard that loses every 50th byte: the write shows which byte it sends again and which
# try, and Esc stops it at once, saying what the keyboard holds.
rm -f "$work/kb.sock"
"$bin/KBEMU" --socket "$work/kb.sock" --drop-ack 50 >"$work/kbemu.out" 2>&1 &
kbemu=$!
for _ in $(seq 50); do [ -S "$work/kb.sock" ] && break; sleep 0.1; done
menu w
wait_for "byte [0-9]* of [0-9]*, try 2 of 3" || fail "the write does not show its retries"
screen | grep -q "Esc=Stop" || fail "the box does not say how to stop"
keys Escape
wait_for "writing \.\.\. stopped\." 20 || fail "Esc did not stop the write at once"
screen | grep -q "the keyboard keeps its old table" || fail "the stopped write does not say what the keyboard holds"
keys Enter
sleep 0.3

# A line that damages the keyboard's answers: the write fails, and its bar shows how far the
# table went (the hex digits acknowledged of all), not how far the read-back got.
kill "$kbemu"; wait "$kbemu" 2>/dev/null
rm -f "$work/kb.sock"
"$bin/KBEMU" --socket "$work/kb.sock" --line-errors 20 >"$work/kbemu.out" 2>&1 &
kbemu=$!
for _ in $(seq 50); do [ -S "$work/kb.sock" ] && break; sleep 0.1; done
menu w
wait_for "arrived damaged" 300 || fail "the damaged write names no reason: $(screen | grep -a '║ .*[a-z]')"
keys Enter
wait_for "writing \.\.\. not ok\." || fail "no failed write box for the damaged line"
written=$(screen | sed -n 's/.*[^0-9]\([0-9][0-9]*\) bytes written.*/\1/p')
if [ -n "$written" ] && [ -n "${table_bytes:-}" ]; then
    # "N bytes written" counts the 4-byte header and half the hex digits acknowledged.
    digits=$((2 * (table_bytes - 4) + 1))
    low=$((36 * 2 * (written - 4) / digits)) high=$((36 * (2 * (written - 4) + 1) / digits))
    got=$(bar_cells)
    if [ "$got" -lt $low ] || [ "$got" -gt $high ]; then
        fail "the bar shows $got cells for $written of $table_bytes bytes written (want $low)"
    fi
else
    fail "no byte count: '$written' of '${table_bytes:-}'"
fi
keys Enter
sleep 0.3

keys M-x
wait_for "exit" || fail "no exit question"
keys y
wait_for DONE || fail "the editor did not end"

[ $failures -eq 0 ] && echo "all checks passed"
exit $failures
