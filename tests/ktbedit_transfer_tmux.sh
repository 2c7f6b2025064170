#!/usr/bin/env bash
# Drives KTBEDIT in tmux against KBEMU on COM1: Use interface with LEARN, Write keytable
# running the learning window and writing the table, Read keytable back, and a write to a
# keyboard that is gone, which says "not ok." and leaves the table unmodified.
set -uo pipefail
bin=${KTB_BIN:?KTB_BIN not set}
src=${KTB_SRC:?KTB_SRC not set}
# Up to 30 s: learning tries one format a second.
wait_tenths=300
. "$(dirname "$0")/tmux_lib.sh"
kbemu=
# shellcheck disable=SC2317  # called by the exit trap of tmux_lib.sh
on_exit() { [ -n "$kbemu" ] && kill "$kbemu" 2>/dev/null; }
menu() {  # File menu entry by its hot letter
    tm send-keys -t s F10; sleep 0.2; tm send-keys -t s f; sleep 0.2; tm send-keys -t s "$1"
}

cp "$src/examples/birch_us.kts" "$work/table.kts"
(cd "$work" && "$bin/ktbc" table.kts >/dev/null) || { echo "ktbc failed"; exit 1; }
"$bin/KBEMU" --socket "$work/com1.sock" --format 19200,N,8,1 --eeprom "$work/com1.eep" \
    > "$work/kbemu.out" 2>&1 &
kbemu=$!
# Its first output line names the socket once it listens (the file is there from the bind).
for _ in $(seq 300); do [ -s "$work/kbemu.out" ] && break; sleep 0.1; done

tm -f /dev/null new-session -d -s s -x 80 -y 25 \
    "cd $work; KTBCOM1=$work/com1.sock KTBKBD=$work/none $bin/KTBEDIT table.ktb; \
     echo EXIT=\$? > $work/status; sleep 60"
wait_for "Free: " || fail "KTBEDIT did not come up"
# The information box closes by itself after a second.
wait_gone "Firmware" 50

# Use interface: COM1 by its hot letter, then LEARN (six up from 9600).
menu u
wait_for "Use \.\.\." || fail "no Use dialog"
tm send-keys -t s c Enter
wait_for "Data format for read/write keytable" || fail "no data format dialog"
for _ in 1 2 3 4 5 6; do tm send-keys -t s Up; done
tm send-keys -t s Space Enter
sleep 0.3

# Write keytable: the learning window finds 19200,N,8,1, then the table goes out.
menu w
wait_for "COM parameter set to 'COM1:19200,N,8,1'" || fail "learning did not find the format"
screen | grep -q "Checking COM1:19200,O,8,1 not ok" || fail "learning window lines"
tm send-keys -t s Enter
wait_for "writing \.\.\. done\." || fail "write not done: $(screen | grep -a writing)"
screen | grep -q "▓ *[0-9]* bytes written▓" || fail "byte count and progress marks"
tm send-keys -t s Enter
sleep 0.3
size=$(printf '%d' "0x$(xxd -s 6 -l 2 -p "$work/com1.eep")")
{ printf 'Halv'; tail -c +5 "$work/com1.eep" | head -c $((size - 4)); } > "$work/back.ktb"
diff <("$bin/KTBINFO" "$work/table.ktb" | grep -v '^size') \
     <("$bin/KTBINFO" "$work/back.ktb" | grep -v '^size') > /dev/null ||
    fail "the keyboard holds another table than the file"

# Read keytable back over the learnt format.
menu r
wait_for "reading \.\.\. done\." || fail "read not done: $(screen | grep -a reading)"
screen | grep -q "8192 Bytes read" || fail "bytes read"
tm send-keys -t s Enter
sleep 0.3
screen | grep -q "Free: *[0-9]*  " || fail "a read table counts as saved"

# The keyboard goes away: the write fails and nothing is marked.
kill "$kbemu"; wait "$kbemu" 2>/dev/null; kbemu=
menu w
wait_for "Invalid parameter 'COM1:19200,N,8,1'" || fail "no error box for the port"
screen | grep -q "com1.sock: " || fail "the box does not give the reason"
tm send-keys -t s Enter
wait_for "writing \.\.\. not ok\." || fail "a write without keyboard did not fail"
tm send-keys -t s Enter
sleep 0.3
screen | grep -q "Free: *[0-9]*  " || fail "a failed write marked the table"

tm send-keys -t s M-x
wait_for "exit" || fail "no exit question"
tm send-keys -t s Enter
for _ in $(seq 50); do [ -f "$work/status" ] && break; sleep 0.1; done
grep -q "EXIT=0" "$work/status" 2>/dev/null || fail "exit status $(cat "$work/status" 2>/dev/null)"

[ $failures -eq 0 ] && echo "all transfer checks passed"
exit $failures
