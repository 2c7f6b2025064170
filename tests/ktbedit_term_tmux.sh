#!/usr/bin/env bash
# KTBEDIT in tmux as a terminal program: the first key taken at once without a keyboard, learning
# on a silent port ended with Esc, resizes that come back to a fresh start's screen (also below
# 80x25 and in a larger terminal), UTF-8 file names listed, opened and saved as they are, a
# model change offered for saving and marked also when given after the file's name, Alt+U
# twice leaving the table alone, F1 in a menu.
set -uo pipefail
bin=${KTB_BIN:?KTB_BIN not set}
src=${KTB_SRC:?KTB_SRC not set}
. "$(dirname "$0")/tmux_lib.sh"
kbemu=
# shellcheck disable=SC2317  # called by the exit trap of tmux_lib.sh
on_exit() { [ -n "$kbemu" ] && kill "$kbemu" 2>/dev/null && wait "$kbemu" 2>/dev/null; }

cp "$src/examples/birch_us.kts" "$work/"
(cd "$work" && "$bin/ktbc" birch_us.kts >/dev/null) || { echo "ktbc failed"; exit 1; }
# A keyboard on COM1 at a format the editor never tries: a port that stays silent.
"$bin/KBEMU" --socket "$work/com1.sock" --format 1200,O,7,2 >"$work/kbemu.out" 2>&1 &
kbemu=$!
# Its first output line names the socket once it listens (the file is there from the bind).
for _ in $(seq 300); do [ -s "$work/kbemu.out" ] && break; sleep 0.1; done

# Starts KTBEDIT in a fresh pane without a keyboard on the cable.
start() {
    local width=$1 height=$2
    shift 2
    fresh_server
    tm -f /dev/null new-session -d -s s -x "$width" -y "$height" \
        "cd $work; KTBKBD=$work/no-keyboard KTBCOM1=$work/com1.sock KTBCFG=$work/KTBEDIT.CFG \
         $bin/KTBEDIT $*; echo DONE; sleep 60"
}
leave() {  # Alt+X, no save, yes exit
    keys M-x
    if screen | grep -q "modified and not saved"; then keys n; fi
    keys y
    wait_for DONE || fail "$1: the editor did not end"
}
now_ms() { date +%s%3N; }
# Waits up to 3 s for the pane to equal $1 (a repaint may lag on a busy machine).
wait_screen() {
    for _ in $(seq 30); do [ "$(screen)" = "$1" ] && return 0; sleep 0.1; done
    return 1
}

# No keyboard: the box says so at once and the first key is taken (timed from the box's first
# appearance, so that a busy machine's start-up does not count).
start 80 25 birch_us.ktb
wait_fixed "Version 4.1.09" 100 || fail "no information box"
t0=$(now_ms)
wait_fixed "Firmware: ????" 15 || fail "no firmware line within 1.5 s"
tm send-keys -t s Escape
sleep 0.1  # an Esc right before a key's sequence would make it an Alt key
tm send-keys -t s F3
wait_fixed "Load file" 15 || fail "the first keys were not taken"
t=$(($(now_ms) - t0))
echo "start without a keyboard: first key taken after $t ms"
[ "$t" -le 1500 ] || fail "first key took $t ms"
keys Escape
sleep 0.5
fresh=$(screen)
echo "$fresh" | tail -1 | grep -q "File: birch_us.ktb|.Free: *[0-9]*  " ||
    fail "status row: $(echo "$fresh" | tail -1)"

# Resizes: below 80x25 one line asks for more room; back at 80x25 the screen is whole again,
# and in 120x40 the 80x25 screen stands whole in the middle.
tm resize-window -t s -x 79 -y 24
wait_fixed "enlarge the window to 80x25" 20 || fail "no request to enlarge at 79x24"
tm resize-window -t s -x 80 -y 25
wait_screen "$fresh" || fail "80x25 after 79x24 differs from a fresh start: $(screen | tail -2)"
tm resize-window -t s -x 120 -y 40
sleep 0.5
middle=$(screen | sed -n '8,32p' | while IFS= read -r line; do echo "${line:20:80}"; done)
[ "$middle" = "$fresh" ] || fail "120x40 does not show the whole screen in its middle"
tm resize-window -t s -x 80 -y 25
wait_screen "$fresh" || fail "80x25 after 120x40 differs from a fresh start"

# F1 in a pull-down shows that menu's help.
keys M-f
keys F1
wait_fixed "The File menu" 20 || fail "F1 in the File menu did not show its help"
keys Escape
keys Escape
keys Escape

# Alt+U twice keeps the Utilities menu open and changes nothing.
keys M-u
keys M-u
screen | grep -q "Unprotect all keys" || fail "the second Alt+U closed the Utilities menu"
keys Escape
keys Escape
screen | tail -1 | grep -q "Free: *[0-9]*  " || fail "Alt+U twice marked the table: $(screen | tail -1)"

# A model change is offered for saving when leaving.
keys M-c
keys s
wait_fixed "Keyboard size" 20 || fail "no Keyboard size dialog"
keys 1
keys Enter
screen | tail -1 | grep -q "Free: *[0-9]* \*" || fail "a model change shows no mark"
keys M-x
wait_fixed "modified and not saved" 20 || fail "leaving after a model change did not ask to save"
keys n
keys y
wait_for DONE || fail "the editor did not end"

# A model given after the file's name changes the table against its file: marked from the
# first screen on. Given before the name, the file's own model wins: not marked.
for order in after before; do
    if [ $order = after ]; then start 80 25 birch_us.ktb /P; else start 80 25 /P birch_us.ktb; fi
    wait_fixed "Firmware" 100 || fail "no information box"
    wait_gone "Firmware" 30
    if [ $order = after ]; then
        screen | tail -1 | grep -q "Free: *[0-9]* \*" ||
            fail "a model given after the file's name shows no mark: $(screen | tail -1)"
    else
        screen | tail -1 | grep -q "Free: *[0-9]*  " ||
            fail "the file's own model shows the mark: $(screen | tail -1)"
    fi
    leave "a model $order the file's name"
done

# A UTF-8 name: listed as it is, opened from the list, saved under it.
cp "$work/birch_us.ktb" "$work/Müller.ktb"
start 80 25 birch_us.ktb
# The box first, then its end: a key sent while the box is still coming up would close it.
wait_fixed "Firmware" 100 || fail "no information box"
wait_gone "Firmware" 30
keys F3
keys Tab
wait_fixed "Müller.ktb" 20 || fail "the UTF-8 name is not listed as it is: $(screen | sed -n 9,12p)"
keys Down
keys Enter
wait_fixed "File: Müller.ktb" 20 || fail "not opened from the list: $(screen | tail -1)"
keys M-u
keys p  # Protect all keys: a change to save
keys F2
sleep 0.5
screen | tail -1 | grep -q "Free: *[0-9]*  " || fail "F2 did not save: $(screen | tail -1)"
cmp -s "$work/birch_us.ktb" "$work/Müller.ktb" && fail "Müller.ktb was not written"
# Save as with a typed UTF-8 name writes exactly those bytes.
keys M-f
keys a
wait_fixed "Save file as" 20 || fail "no Save as requester"
keys C-y
type_text "$work/Käse"
keys Enter
sleep 0.5
[ -f "$work/Käse.ktb" ] || fail "Save as did not write Käse.ktb: $(cd "$work" && ls)"
listing=$(find "$work" -mindepth 1 -maxdepth 1 -printf '%f\n' | od -c | tr -s ' ')
echo "$listing" | grep -q '204' && fail "a name was written in code page 437"
leave "UTF-8 names"

# /COM1:* with a silent port: learning stops at Esc and says so; the port stays unlearned.
start 80 25 /COM1:\* birch_us.ktb
wait_fixed "Checking COM1:" 30 || fail "no learning window at start"
sleep 1
t0=$(now_ms)
tm send-keys -t s Escape
wait_fixed "COM parameter not learned" 20 || fail "Esc did not stop learning"
t=$(($(now_ms) - t0))
echo "learning stopped $t ms after Esc"
[ "$t" -le 1000 ] || fail "stopping learning took $t ms"
screen | grep -q "Invalid parameter" && fail "a stopped learning also gave the open error"
keys Enter
wait_fixed "Firmware: ????" 20 || fail "the information box did not follow"
wait_gone "Firmware" 30 || fail "the information box did not close"
leave "learning"

[ "$failures" -eq 0 ] && echo "all checks passed"
exit $((failures > 0))
