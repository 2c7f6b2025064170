#!/usr/bin/env bash
# KTBEDIT's display in tmux: radio lists numbered with their digits working (the tenth model
# as 0), the system menu's Cancel closing it without asking to exit, tables saved under the
# names as typed (also with characters code page 437 lacks), a UTF-8 name drawn right in a message, the requester's order (.., the
# directories, the files) with two long names told apart, and a reason too long for its box cut
# with a mark.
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
mkdir "$work/ümlaut dir" "$work/f_c--drop-ack-one" "$work/f_c--drop-ack-two"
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
# The serial data format of Use interface too; a digit chooses in the group of the cursor.
menu f u
wait_for "Use \.\.\." || fail "File, Use interface did not open"
keys 2
keys Enter
wait_for "Data format for read/write keytable" || fail "COM1 did not lead to the data format"
screen | grep -q "1\. LEARN" || fail "the data format's options are not numbered"
keys 3
screen | grep -q "(•) 3\.   600" || fail "the digit 3 did not choose 600 baud: $(screen | grep 600)"
keys Escape
keys Escape
wait_for "F1 Help  F2 Save" || fail "Esc twice did not leave Use interface"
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

# Names as typed: Save as keeps case and characters; the extension follows the name's case.
# (Save as is offered once the table has a change: Protect all keys.)
menu u p
sleep 0.3
# Characters code page 437 lacks: the name line shows them as "?" and takes them as typed.
menu f a
wait_for "Save file as" || fail "File, Save as did not open"
keys C-y
type_text "€uro2 日本.ktb"
screen | grep -q "cannot be stored" && fail "a character of the name was refused"
screen | grep -q "Filename: *?uro2 ??\.ktb" || fail "the typed name is not shown: $(screen | grep Filename)"
keys Enter
wait_for "File: ?uro2 ??\.ktb" || fail "Save as did not take the name: $(screen | tail -1)"
[ -f "$work/€uro2 日本.ktb" ] || fail "€uro2 日本.ktb was not saved as typed: $(ls "$work")"
cmp -s "$work/€uro2 日本.ktb" "$work/birch_us.ktb" && fail "€uro2 日本.ktb holds the old table"
for typed in c_mod.ktb "Größe.ktb" Ärger; do
    menu f a
    wait_for "Save file as" || fail "File, Save as did not open"
    keys C-y
    type_text "$typed"
    keys Enter
    sleep 0.5
    screen | grep -q "exists" && keys Enter
done
[ -f "$work/c_mod.ktb" ] || fail "c_mod.ktb was not saved as typed: $(ls "$work")"
[ -f "$work/Größe.ktb" ] || fail "Größe.ktb was not saved as typed: $(ls "$work")"
[ -f "$work/Ärger.ktb" ] || fail "Ärger was not saved as Ärger.ktb: $(ls "$work")"
# The KTS listing's message shows the UTF-8 name as it is.
menu l f
wait_for "Output to file" || fail "List, KTS-File gave no message"
screen | grep -q "Output to file .*Ärger\.kts" || fail "the UTF-8 name is not drawn right: $(screen | grep Output)"
keys Enter
sleep 0.3

# The requester: .. first, then the directories, then the files; long names told apart.
keys F3
wait_for "Load file" || fail "F3 did not open the requester"
list=$(screen | sed -n 's/.*│ \(.\{12\}\) │.*/\1/p' | sed 's/ *$//')
[ "$(echo "$list" | head -1)" = "../" ] || fail "the list does not start with ../: $list"
[ "$(echo "$list" | sed -n 2p)" = "f_c--drop►e/" ] || fail "the first long directory: $list"
[ "$(echo "$list" | sed -n 3p)" = "f_c--drop►o/" ] || fail "the second long directory: $list"
echo "$list" | grep -q "^ümlaut dir/" || fail "no ümlaut dir/: $list"
[ "$(echo "$list" | grep -n "^ümlaut" | cut -d: -f1)" -lt "$(echo "$list" | grep -n "birch_us" | cut -d: -f1)" ] ||
    fail "a directory follows a file: $list"
keys Escape
wait_for "F1 Help  F2 Save" || fail "Esc did not close the requester"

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
