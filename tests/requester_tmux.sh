#!/usr/bin/env bash
# Drives the file requester of KTBEDIT in tmux as a user would: Open (F3) lists the key-table
# images, text files and directories of the current directory; a directory is entered with the
# keys and a table loaded from it; a long name is listed cut and loaded whole by a double click;
# a typed pattern lists the text files; Esc leaves the loaded table as it was.
set -uo pipefail
bin=${KTB_BIN:?KTB_BIN not set}
. "$(dirname "$0")/tmux_lib.sh"
# A left click at a 1-based screen cell, as the terminal reports it.
click() { tm send-keys -t s -l $'\e[<0;'"$2;$1M"$'\e[<0;'"$2;$1m"; }

mkdir "$work/Tables"
"$bin/KTBINFO" -n 1 "$work/Tables/first.ktb" >/dev/null || { echo "KTBINFO failed"; exit 1; }
"$bin/KTBINFO" -n 2 "$work/a_rather_long_table_name.ktb" >/dev/null
echo "not a table" >"$work/notes.txt"
echo "not a table" >"$work/short.ktb"

tm -f /dev/null new-session -d -s s -x 80 -y 25 \
    "cd $work; KTBKBD=$work/none KTBCFG=$work/KTBEDIT.CFG $bin/KTBEDIT; echo DONE; sleep 60"
wait_for "Firmware" || fail "the editor did not come up"
sleep 0.5
keys Enter
wait_for "F3 Open" || fail "no main screen"

# The frame is centred: 13 x 52 from row 7, column 15; the list's first row is screen row 10.
keys F3
wait_for "Load file" || fail "F3 did not open the requester"
s=$(screen)
grep -q "Filename: *$work/\*\.ktb" <<<"$s" || fail "the name line does not show the directory and pattern"
grep -q "│ a_rather_lo► │" <<<"$s" || fail "the long name is not listed cut"
grep -q "│ ../          │" <<<"$s" || fail "no parent directory"
grep -q "│ Tables/      │" <<<"$s" || fail "no subdirectory"
grep -q "short.ktb\|notes.txt" <<<"$s" && fail "a file that is no table is listed under *.ktb"

# The list holds "../", then the directories, then the files.
rows=$(screen | sed -n '10,12p')
grep -q "│ ../          │" <<<"$(sed -n 1p <<<"$rows")" || fail "../ is not the first entry"
grep -q "│ Tables/      │" <<<"$(sed -n 2p <<<"$rows")" || fail "Tables/ is not before the files"
grep -q "│ a_rather_lo► │" <<<"$(sed -n 3p <<<"$rows")" || fail "the table is not after the directories"

# Into Tables/ with the keys and load the table there, named as it is spelt.
keys Tab
keys Down
keys Enter
wait_for "Filename: *$work/Tables/\*\.ktb" || fail "entering Tables/ did not change the name line"
screen | grep -q "│ first.ktb    │" || fail "Tables/ does not list first.ktb"
keys Down
keys Enter
wait_for "File: first.ktb" || fail "first.ktb was not loaded"

# The requester opens on the loaded table's directory: a double click on "../" goes up, one on
# the long name loads it.
keys F3
wait_for "Load file" || fail "F3 did not open the requester again"
wait_for "Filename: *$work/Tables/\*\.KTB" || fail "the requester did not open on Tables/"
click 10 19
sleep 0.05
click 10 19
wait_for "│ a_rather_lo► │" || fail "the double click on ../ did not go up"
sleep 0.3
click 12 19
sleep 0.05
click 12 19
wait_for "File: a_rather_lo►" || fail "the double click did not load the long name (cut with a mark)"

# A typed pattern lists the text files; Esc then loads nothing.
keys F3
wait_for "Load file" || fail "F3 did not open the requester a third time"
tm send-keys -t s -l "*.txt"
keys Enter
wait_for "│ notes.txt    │" || fail "the pattern *.txt does not list notes.txt"
keys Escape
wait_for "F3 Open" || fail "Esc did not close the requester"
screen | grep -q "File: a_rather_lo►" || fail "Esc changed the loaded table"

[ $failures = 0 ] || { screen; exit 1; }
echo "requester in tmux: ok"
