#!/usr/bin/env bash
# KTBEDIT's keys and hot letters in tmux: Alt+Space opens the system menu, the Defaults menu
# form colours its hot letters as the menu bar does, and keys typed while the window is too
# small are held, Escapes included, and done in order once it is large enough.
set -uo pipefail
bin=${KTB_BIN:?KTB_BIN not set}
src=${KTB_SRC:?KTB_SRC not set}
. "$(dirname "$0")/tmux_lib.sh"

cp "$src/examples/birch_us.kts" "$work/"
(cd "$work" && "$bin/ktbc" birch_us.kts >/dev/null) || { echo "ktbc failed"; exit 1; }
tm -f /dev/null new-session -d -s s -x 80 -y 25 \
    "cd $work; KTBCFG=$work/KTBEDIT.CFG $bin/KTBEDIT birch_us.ktb; echo DONE; sleep 60"
wait_for "F1 Help  F2 Save" || fail "the editor did not come up"
wait_gone "Firmware:" || fail "the information box did not close"

# Alt+Space: the system menu, at its first item; Esc twice leaves it without a question.
keys M-Space
wait_for "Esc=Cancel" 20 || fail "Alt+Space did not open the system menu"
screen | grep -q "Info" || fail "the menu Alt+Space opened is not the system menu"
keys Escape
keys Escape
sleep 0.3
screen | grep -q "exit" && fail "leaving the system menu asked to exit"
wait_gone "Esc=Cancel" 20 || fail "Esc did not leave the system menu"

# The Defaults form: a hot letter stands in a colour of its own, like the menu bar's "D".
keys M-d
wait_for "SHIFT level" 20 || fail "Alt+D did not open the Defaults form"
shown=$(tm capture-pane -t s -p -e)
bar_hot=$(echo "$shown" | head -1 | grep -oP '\e\[[0-9;]*m(?=D\e\[[0-9;]*mefaults)' | head -1)
[ -n "$bar_hot" ] || fail "the menu bar's D of Defaults has no colour of its own"
for label in 'S:HIFT level' 'K:eyclick' 'w: output'; do
    hot=${label%%:*} rest=${label#*:}
    line=$(echo "$shown" | grep -F -- "$rest" | head -1)
    echo "$line" | grep -qP "\\e\\[[0-9;]*m$hot\\e\\[[0-9;]*m\\Q$rest\\E" ||
        fail "the Defaults form's $hot of $hot$rest is not coloured: $(echo "$line" | cat -v | grep -o ".\{0,24\}$rest")"
done
keys Escape
keys Escape

# Keys typed while the window is too small: the request to enlarge counts them, the hidden
# dialog does not take them, and the larger window gets them in order.
keys M-e
keys s
wait_for "Sound parameter" 20 || fail "Edit, Sound did not open"
volume=$(screen | grep -m1 "Volume")
tm resize-window -t s -x 60 -y 20
wait_fixed "enlarge the window to 80x25" 20 || fail "no request to enlarge at 60x20"
type_text 42
wait_fixed "2 keys typed, held until then" 20 || fail "the held keys are not counted: $(screen | head -2)"
tm resize-window -t s -x 50 -y 20
sleep 0.3
screen | grep -qF "2 keys typed, held until then" || fail "a second resize lost the held keys"
tm resize-window -t s -x 80 -y 25
wait_for "Volume      42 " 20 || fail "the held digits did not reach the field: $(screen | grep -m1 Volume) (was $volume)"
# Two Escapes typed blind: the first cancels the dialog, the second asks to exit.
tm resize-window -t s -x 60 -y 20
wait_fixed "enlarge the window to 80x25" 20 || fail "no request to enlarge the second time"
keys Escape
keys Escape
wait_fixed "2 keys typed, held until then" 20 || fail "the Escapes are not held: $(screen | head -2)"
tm resize-window -t s -x 80 -y 25
wait_for "Do you want to exit" 20 || fail "two held Escapes did not cancel and ask to exit: $(screen | grep -E 'Sound|exit')"
screen | grep -q "Sound parameter" && fail "the Sound dialog stayed open"
keys y
wait_for DONE || fail "the editor did not end"

[ $failures -eq 0 ] && echo "all key checks passed"
exit $failures
