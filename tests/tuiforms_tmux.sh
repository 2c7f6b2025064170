#!/usr/bin/env bash
# Drives tuishow's menu bar and its dialog with every field type in tmux, as a person would:
# F10 and the arrows walk the menus, the dialog is filled in with keys and with the mouse,
# Esc puts the values back, Enter keeps them. Prints the bytes one typed character in the
# dialog sends to the terminal.
set -uo pipefail
bin=${KTB_BIN:?KTB_BIN not set}/tuishow
key_pause=0.3
. "$(dirname "$0")/tmux_lib.sh"
# A left click at a 1-based screen cell, as the terminal reports it (SGR mouse mode).
click() {
    tm send-keys -t s -l $'\e'"[<0;$2;$1M"
    sleep 0.1
    tm send-keys -t s -l $'\e'"[<0;$2;$1m"
    sleep 0.3
}
# Screen row and column of the first match of a fixed text.
find_cell() {
    screen | python3 -c 'import sys
t = sys.argv[1]
for n, line in enumerate(sys.stdin, 1):
    i = line.find(t)
    if i >= 0:
        print(n, i + 1)
        break' "$1"
}

tm -f /dev/null new-session -d -s s -x 80 -y 25 "$bin; echo EXIT=\$? > $work/status; sleep 60"
wait_for "Shadows and borders" || fail "tuishow did not come up"

# F10 opens the bar; Down opens File; Right walks to Window and to the Options menu form.
keys F10
keys Down
wait_for "Dialog ...    F2" || fail "Down in the bar did not open the File pull-down"
keys Right
wait_for "Next frame   Tab" || fail "Right did not open the Window pull-down"
wait_gone "Dialog ...    F2" 50 || fail "the File pull-down stayed open"
keys Right
wait_for "Overwrite mode" || fail "Right did not open the Options menu form"
wait_fixed "( ) 2. Insert mode" || fail "menu form shows its numbered choice group"
keys Escape
wait_gone "Overwrite mode" 50 || fail "Esc did not close the menu form"
keys Escape
wait_gone "Esc=Cancel" 50 || fail "second Esc did not leave the menu"

# File > Dialog by keys opens the dialog with every field type.
keys F10
keys Enter
keys Enter
wait_for "Every field type" || fail "the dialog did not open from the menu"
for t in "(•) AT" "[X] Keyclick" "tuishow" "1,50" "12:30:00" "24.12.26" "<  active  >" "[Header]"; do
    wait_fixed "$t" || fail "dialog shows \"$t\""
done

# Fill in with keys: the Name field (hot letter Alt+N), then with the mouse: XT and Keyclick.
keys M-n
keys C-y
tm send-keys -t s -l "typed"
sleep 0.3
wait_fixed "Name         typed" || fail "typing into the Name field"
read -r r c < <(find_cell "XT")
click "$r" "$c"
wait_fixed "(•) XT" || fail "a click on XT did not choose it"
read -r r c < <(find_cell "Keyclick")
click "$r" "$((c - 4))"
wait_fixed "[ ] Keyclick" || fail "a click on the check box did not clear it"

# Bytes for one typed character in the 30-column dialog.
keys M-l
tm pipe-pane -t s -o "cat > $work/bytes"
sleep 0.2
tm send-keys -t s -l "Q"
sleep 0.5
tm pipe-pane -t s
echo "one character typed in the dialog: $(wc -c < "$work/bytes") bytes sent to the terminal"

# Esc cancels: the values come back.
keys Escape
wait_gone "Every field type" 50 || fail "Esc did not close the dialog"
wait_for "Dialog: 1097  Name=tuishow" || fail "Esc did not restore the values"
wait_fixed "Keyclick=X Interface=1" || fail "Esc did not restore the choices"

# Again with Enter: the values stay.
keys F2
wait_for "Every field type" || fail "F2 did not open the dialog"
keys M-n C-y
tm send-keys -t s -l "kept"
sleep 0.2
keys M-x
keys Enter
wait_for "Dialog: 1093  Name=kept" || fail "Enter did not keep the typed name"
wait_fixed "Interface=2" || fail "Enter did not keep the choice"

# The system menu's About box, then the end through File > Exit.
keys F10 Left Enter
keys Enter
wait_for "Halv Programmer KTB" || fail "About box from the system menu"
keys Space
keys F10 Enter
keys Up Up Enter
for _ in $(seq 50); do [ -s "$work/status" ] && break; sleep 0.1; done
grep -q "EXIT=0" "$work/status" 2>/dev/null || fail "File > Exit did not end the program"

[ $failures -eq 0 ] && echo "all tuiforms checks passed"
exit $failures
