#!/usr/bin/env bash
# Drives KTBEDIT in tmux as a user would, with KBEMU as the keyboard: the first screen with the
# keyboard's firmware, the picture walked with the arrows, Write keytable, Read keytable and
# Save as (KTBINFO compares the saved file with the table loaded), Open with a missing name and
# a present one, leaving with Alt+X through its questions; the terminal is given back after a
# normal end, a terminal too small, a crash, SIGTERM and SIGHUP. Prints the bytes of one cursor
# move in the picture and the CPU used while idle.
set -uo pipefail
bin=${KTB_BIN:?KTB_BIN not set}
src=${KTB_SRC:?KTB_SRC not set}
. "$(dirname "$0")/tmux_lib.sh"
kbemu_pid=
# shellcheck disable=SC2317  # called by the exit trap of tmux_lib.sh
on_exit() { [ -n "$kbemu_pid" ] && kill "$kbemu_pid" 2>/dev/null && wait "$kbemu_pid" 2>/dev/null; }

# The emulated keyboard on the cable, with a table to start from.
mkfifo "$work/kbemu.out"
"$bin/KBEMU" --socket "$work/kb.sock" --firmware 0300 >"$work/kbemu.out" 2>"$work/kbemu.err" &
kbemu_pid=$!
read -r kbd <"$work/kbemu.out" || { echo "KBEMU did not start"; cat "$work/kbemu.err"; exit 1; }
cp "$src/examples/birch_us.kts" "$work/"
(cd "$work" && "$bin/ktbc" birch_us.kts >/dev/null) || { echo "ktbc failed"; exit 1; }

# Starts KTBEDIT in a fresh pane whose shell records the exit status and the tty settings.
start() {
    local width=${1:-80} height=${2:-25}
    shift 2 2>/dev/null
    fresh_server
    rm -f "$work/status" "$work/stty.after"
    tm -f /dev/null new-session -d -s s -x "$width" -y "$height" \
        "cd $work; stty -g > stty.before; KTBKBD=$kbd KTBCFG=$work/KTBEDIT.CFG $bin/KTBEDIT ${*:-birch_us.ktb}; \
         echo EXIT=\$? > status; stty -g > stty.after; echo DONE; sleep 60"
}
ktbedit_pid() { pane_program_pid "$bin/KTBEDIT"; }

# The first screen: the information box with the keyboard's firmware, then the main screen.
start
wait_for "Firmware: 0300" || fail "the information box did not show the firmware"
wait_gone "Firmware:" || fail "the information box did not close by itself"
screen | grep -q "File  Edit  Defaults  Configuration  List  Utilities  Help" || fail "menu bar"
screen | grep -q "F1 Help  F2 Save  F3 Open  F4 Edit  F5 List | File: birch_us.ktb|" ||
    fail "status row: $(screen | tail -1)"

# Idle: no CPU while waiting for a key.
pid=$(ktbedit_pid)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(cpu); sleep 2; after=$(cpu)
echo "idle for 2 s: $((after - before)) clock ticks of CPU (at $(getconf CLK_TCK) per second)"
[ $((after - before)) -le 2 ] || fail "idle editor used $((after - before)) ticks"

# The menus: Alt+F opens File; Save is still disabled, Esc goes back.
keys M-f
wait_for "Save as ..." || fail "Alt+F did not open the File menu"
keys Escape
keys Escape
wait_gone "Save as ..." || fail "Esc did not close the File menu"

# The picture: F4, then the arrows walk the keys.
keys F4
sleep 0.3
first=$(tm capture-pane -t s -p -e)  # the bar moves in colour only
sleep 0.2
tm pipe-pane -t s -o "cat > $work/bytes"
sleep 0.2
keys Right
sleep 0.3
tm pipe-pane -t s
echo "picture, one key to the right: $(wc -c < "$work/bytes") bytes sent to the terminal"
[ "$(tm capture-pane -t s -p -e)" != "$first" ] || fail "Right did not move in the picture"
keys Down
keys Left
keys Up
# Esc leaves the picture; the full function-key line shows only between commands.
for _ in 1 2 3; do
    screen | grep -q "F1 Help  F2 Save" && break
    keys Escape
    sleep 0.3
done
wait_for "F1 Help  F2 Save" || fail "not back on the main screen after the picture"

# Write keytable, Read keytable back, then Save as a new name through the requester (Save and
# Save as are enabled once the table came from the keyboard): KTBINFO finds the file saved from
# the table read back identical with the one loaded.
keys M-f
keys w
sleep 0.3
wait_for "done" || fail "Write keytable did not end with done"
keys Enter
keys M-f
keys r
sleep 0.3
wait_for "done" || fail "Read keytable did not end with done"
keys Enter
keys M-f
keys a
sleep 0.3
keys C-u
tm send-keys -t s -l "BACK.KTB"
keys Enter
wait_for "File: BACK.KTB" || fail "Save as did not take the new name"
back=BACK.KTB
if [ ! -f "$work/$back" ]; then
    fail "Save as wrote no file named as typed: $(cd "$work" && ls)"
else
    # ktbc lays blocks out in its own order: compare with the loaded file as the editor
    # saves it.
    "$bin/KTBINFO" -s "$work/birch_us.ktb" "$work/loaded.ktb"
    "$bin/KTBINFO" "$work/loaded.ktb" >"$work/loaded.txt"
    "$bin/KTBINFO" "$work/$back" >"$work/back.txt"
    diff "$work/loaded.txt" "$work/back.txt" ||
        fail "KTBINFO: the table read back differs from the one loaded"
    cmp -s "$work/loaded.ktb" "$work/$back" || fail "the saved file differs byte for byte"
fi
# Open: a name that is not there gives the error box and keeps the table; then the
# example again.
keys F3
keys C-u
tm send-keys -t s -l "NOSUCH.KTB"
keys Enter
wait_for "Unable to open file for reading" || fail "opening a missing file gave no error box"
keys Enter
wait_for "File: BACK.KTB" || fail "a failed Open changed the current file"
keys F3
keys C-u
tm send-keys -t s -l "birch_us.ktb"
keys Enter
wait_for "File: birch_us.ktb" || fail "Open did not load the example"
wait_for "F1 Help  F2 Save" || { fail "not back on the main screen after the transfers"; screen; }

# Leaving: Alt+X; answer No to exiting first, then Yes.
keys M-x
wait_for "Do you want to exit" || fail "Alt+X did not ask to exit"
keys n
wait_gone "Do you want to exit" || fail "No did not go back"
keys M-x
if screen | grep -q "modified and not saved"; then keys n; fi
wait_for "Do you want to exit" || fail "second Alt+X did not ask to exit"
keys y
check_restored "normal end" 0

# A terminal smaller than a PC screen: refused, terminal given back.
start 60 20
check_restored "small terminal" 1
tm capture-pane -t s -p -J | grep -q "it needs at least 25 and 80" || fail "no message about the terminal size"

# A crash, SIGTERM and SIGHUP: the terminal is given back each time.
for sig in SEGV TERM HUP; do
    start
    wait_for "F1 Help" || fail "$sig: the editor did not come up"
    kill -$sig "$(ktbedit_pid)"
    case $sig in SEGV) want=139 ;; TERM) want=143 ;; HUP) want=129 ;; esac
    check_restored "SIG$sig" "$want"
done

[ $failures -eq 0 ] && echo "all KTBEDIT checks passed"
exit $failures
