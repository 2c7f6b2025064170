#!/usr/bin/env bash
# KTBEDIT's display in tmux: radio lists numbered with their digits working (the tenth model
# as 0), the system menu's Cancel closing it without asking to exit, and a reason too long for
# its box cut with a mark.
set -uo pipefail
bin=${KTB_BIN:?KTB_BIN not set}
src=${KTB_SRC:?KTB_SRC not set}
. "$(dirname "$0")/tmux_lib.sh"
menu() {  # a menu by Alt and its hot letter, then an item by its hot letter
    keys "M-$1"
    keys "$2"
}

cp "$src/examples/birch_us.kts" "$work/"
(cd "$work" && "$bin/ktbc" birch_us.kts >/dev/null) || { echo "ktbc failed"; exit 1; }
# A keyboard cable whose path is longer than a box is wide.
long="$work/a_directory_with_a_rather_long_name_for_the_keyboard_cable/kb.sock"
tm -f /dev/null new-session -d -s s -x 80 -y 25 \
    "cd $work; KTBKBD=$long KTBCFG=$work/KTBEDIT.CFG $bin/KTBEDIT birch_us.ktb; echo DONE; sleep 60"
wait_for "F1 Help  F2 Save" || fail "the editor did not come up"
wait_gone "Firmware:" || fail "the information box did not close"

# Radio lists keep their numbers, and a digit chooses.
menu e r
wait_for "Autorepeat parameter" || fail "Edit, Repeat/Delay did not open"
screen | grep -q "1\.    2 cps" || fail "Repeat/Delay's options are not numbered"
keys 3
screen | grep -q "(•) 3\.   20 cps" || fail "the digit 3 did not choose the third rate"
keys Escape
menu e i
wait_for "Keyboard interface" || fail "Edit, Interface did not open"
screen | grep -q "1\. AT-Interface" || fail "the interface options are not numbered"
keys Escape
# The tenth model by 0.
menu c s
wait_for "Keyboard size" || fail "Configuration, Matrix size did not open"
keys 0
screen | grep -q "(•) 0\. Larch" || fail "0 did not choose the tenth model: $(screen | grep Larch)"
keys Escape
# The system menu (F10, Left from File, Enter): its Cancel closes it without asking to exit.
keys F10
keys Left
keys Enter
wait_for "Cancel" || fail "F10, Left and Enter did not open the system menu"
keys c
sleep 0.3
screen | grep -q "exit" && fail "Cancel in the system menu asked to exit"
wait_for "F1 Help  F2 Save" || fail "Cancel did not close the system menu"

# A reason too long for its box is cut with a mark in front of its end.
menu f r
wait_for "No such file or directory" || fail "the read gave no reason"
screen | grep -q "◄.*kb.sock: No such file or directory" || fail "the long reason is cut without a mark: $(screen | grep 'No such')"
keys Enter
sleep 0.3
keys Enter
sleep 0.3

keys M-x
wait_for "exit" || fail "no exit question"
keys y
wait_for DONE || fail "the editor did not end"

[ $failures -eq 0 ] && echo "all display checks passed"
exit $failures
