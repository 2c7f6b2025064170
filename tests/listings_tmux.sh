#!/usr/bin/env bash
# Drives KTBEDIT's listings and ASCII convert table in tmux as a user would: List, Printer into
# a printer command (KTBPRN), List, KTS-File over a hand-written source (kept as its .bak) and
# the listing compiled back by ktbc to the same keys, List, SVG picture as KTBINFO --svg draws the
# table, then an entry of the ASCII convert table made in its dialog, saved to a text file,
# deleted and loaded back from the file.
set -uo pipefail
bin=${KTB_BIN:?KTB_BIN not set}
src=${KTB_SRC:?KTB_SRC not set}
. "$(dirname "$0")/tmux_lib.sh"

mkdir "$work/src"
cp "$src/examples/birch_us.kts" "$work/src/table.kts"
(cd "$work/src" && "$bin/ktbc" table.kts >/dev/null) || { echo "ktbc failed"; exit 1; }
cp "$work/src/table.ktb" "$work/table.ktb"
# The hand-written, commented source lies beside the table, where the listing goes.
cp "$src/examples/birch_us.kts" "$work/table.kts"

tm -f /dev/null new-session -d -s s -x 80 -y 25 \
    "cd $work; KTBPRN='|cat > $work/printed.txt' KTBKBD=$work/none KTBCFG=$work/KTBEDIT.CFG $bin/KTBEDIT table.ktb; echo DONE; sleep 60"
wait_for "Firmware" || fail "the editor did not come up"
wait_gone "Firmware:" || fail "the information box did not close"
wait_for "F3 Open" || fail "no main screen"

# List, Printer: the print goes into the command, pages headed by the file name.
keys M-l
wait_for "KTS-File" || fail "Alt+L did not open the List menu"
keys p
for _ in $(seq 100); do grep -q "Key assignment" "$work/printed.txt" 2>/dev/null && break; sleep 0.1; done
[ -s "$work/printed.txt" ] || fail "nothing reached the printer command"
head -1 "$work/printed.txt" | grep -q "^page 1 " || fail "the print does not start with its page header"
grep -q "^LANGUAGE US,C$" "$work/printed.txt" || fail "the print has no setup header"
grep -q '^A01: "Hello"$' "$work/printed.txt" || fail "the print has no record lines"
[ "$(tail -c 1 "$work/printed.txt" | od -An -c | tr -d ' ')" = '\f' ] ||
    fail "the print does not end with a form feed"
wait_gone "Output to printer" || fail "the printer message stayed"
wait_gone "KTS-File" || fail "the List menu stayed open"

# List, KTS-File over the hand-written source: the question names the file and its backup,
# Enter replaces it, the backup holds the old text byte for byte.
keys M-l
wait_for "KTS-File" || fail "Alt+L did not open the List menu again"
keys f
wait_for "table.kts exists." || { fail "the question does not name the file"; screen; }
wait_for "kept as table.kts.bak" || fail "the question does not name the backup"
keys Enter
wait_for "Output to file table.kts" || { fail "no message for the file listing"; screen; }
keys Enter
wait_gone "Output to file" || fail "Ok did not close the message"
wait_gone "KTS-File" || fail "the List menu stayed open"
cmp -s "$work/table.kts.bak" "$src/examples/birch_us.kts" ||
    fail "the backup does not hold the hand-written source"
[ ! -e "$work/table.KTS" ] || fail "a second file beside table.kts"
cmp -s "$work/table.kts" "$src/examples/birch_us.kts" && fail "the source was not replaced"
mkdir "$work/back"
cp "$work/table.kts" "$work/back/table.kts"
(cd "$work/back" && "$bin/ktbc" table.kts | grep -q "^OK") || fail "ktbc did not compile the listing"
"$bin/KTBINFO" "$work/table.ktb" | grep "^key" >"$work/keys.before"
"$bin/KTBINFO" "$work/back/table.ktb" | grep "^key" >"$work/keys.after"
cmp -s "$work/keys.before" "$work/keys.after" || fail "the listing compiled to other keys"
# KTBINFO -l writes the same listing.
(cd "$work" && "$bin/KTBINFO" -l table.ktb info.kts 2>/dev/null)
cmp -s <(tail -n +2 "$work/info.kts") <(tail -n +2 "$work/table.kts") ||
    fail "KTBINFO -l gives another listing"

# A second file listing asks again; the hand-written source stays in table.kts.bak and the
# first listing takes the next backup name.
keys M-l
wait_for "KTS-File" || fail "Alt+L did not open the List menu a third time"
keys f
wait_for "table.kts exists." || fail "no question before the file is replaced"
wait_for "kept as table.kts.bak.1" || fail "the question does not name the next backup"
keys y
wait_for "Output to file table.kts" || fail "no message after yes"
keys Enter
wait_gone "Output to file" || fail "Ok did not close the message"
cmp -s "$work/table.kts" "$work/back/table.kts" || fail "the second listing differs"
cmp -s "$work/table.kts.bak.1" "$work/back/table.kts" || fail "the backup is not the first listing"
cmp -s "$work/table.kts.bak" "$src/examples/birch_us.kts" || fail "the first backup was lost"

# List, SVG picture: the drawing beside the table is the one KTBINFO --svg makes of its file;
# a second one asks before it replaces the first.
keys M-l
wait_for "SVG picture" || fail "the List menu has no SVG picture"
keys s
wait_for "Picture to file table.svg" || { fail "no message for the picture"; screen; }
keys Enter
wait_gone "Picture to file" || fail "Ok did not close the picture message"
(cd "$work" && "$bin/KTBINFO" --svg table.ktb info.svg)
cmp -s "$work/table.svg" "$work/info.svg" || fail "the editor's picture differs from KTBINFO --svg"
keys M-l
wait_for "SVG picture" || fail "Alt+L did not open the List menu for a second picture"
keys s
wait_for "table.svg exists." || fail "no question before the picture is replaced"
keys n
wait_gone "table.svg exists." || fail "No did not close the question"

# Edit, ASCII-Convert-Table: a new entry from the placeholder line.
keys M-e
wait_for "ASCII-Convert-Table" || { fail "Alt+E did not open the Edit menu"; screen; }
keys a
wait_for "ASCII(..) = ...." || fail "the convert table list did not open"
keys Enter
wait_for "Replace ASCII by Scancodes" || fail "Enter did not open the entry dialog"
type_text "41"
keys Tab
type_text "2A 1E"
keys Enter
wait_for "ASCII(41H) = 0x2A 0x1E" || { fail "the entry is not listed"; screen; }

# Save it to a text file, delete it, load it back.
keys M-s
wait_for "Save file as" || fail "Alt+S did not open the requester"
type_text "conv.txt"
keys Enter
wait_gone "Save file as" || fail "the requester stayed"
# The requester hands the name over as it was typed.
for _ in $(seq 50); do [ -s "$work/conv.txt" ] && break; sleep 0.1; done
[ "$(cat "$work/conv.txt" 2>/dev/null)" = "ASCII(41) = 2A 1E " ] ||
    fail "conv.txt holds '$(cat "$work/conv.txt" 2>/dev/null)'"
keys DC
wait_gone "ASCII(41H)" || fail "Del did not remove the entry"
keys M-l
wait_for "Load file" || fail "Alt+L did not open the requester"
type_text "conv.txt"
keys Enter
wait_for "ASCII(41H) = 0x2A 0x1E" || fail "the entry did not come back from conv.txt"
keys Escape
wait_gone "ASCII(41H)" || fail "Esc did not close the list"

[ $failures = 0 ] || { screen; exit 1; }
echo "listings and convert table in tmux: ok"
