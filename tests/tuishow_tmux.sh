#!/usr/bin/env bash
# Drives tuishow in tmux: frames, shadow, the help viewer scrolling and closing, the terminal
# given back after a normal end, a fatal error and SIGTERM; measures the bytes a one-line
# cursor-bar move sends and the CPU used while idle.
set -uo pipefail
bin=${KTB_BIN:?KTB_BIN not set}/tuishow
. "$(dirname "$0")/tmux_lib.sh"
# Starts tuishow in a fresh pane (80x25, or the given width) whose shell records the exit
# status and the tty settings.
start() {
    fresh_server
    rm -f "$work/status" "$work/stty.after"
    tm -f /dev/null new-session -d -s s -x "${1:-80}" -y 25 \
        "stty -g > $work/stty.before; $bin; echo EXIT=\$? > $work/status; \
         stty -g > $work/stty.after; echo DONE; sleep 60"
    wait_for "Shadows and borders" || fail "tuishow did not come up"
}
tuishow_pid() { pane_program_pid "$bin"; }

# Frames, borders and shadow.
start
s=$(screen)
grep -q "┌─────────── List ───────────┐" <<<"$s" || fail "List frame border and title"
grep -q "Notes" <<<"$s" || fail "Notes frame"
grep -q "╔═.* tuishow .*═╗" <<<"$s" || fail "main frame title"
tm capture-pane -t s -e -p | sed -n 15p | grep -q $'\e\\[90m' || fail "no shadow below the List frame"

# Bytes for a one-line cursor-bar move.
sleep 0.3
tm pipe-pane -t s -o "cat > $work/bytes"
sleep 0.2
tm send-keys -t s Down
sleep 0.5
tm pipe-pane -t s
bytes=$(wc -c < "$work/bytes")
echo "cursor bar one line down: $bytes bytes sent to the terminal"
if [ "$bytes" -le 0 ] || [ "$bytes" -ge 100 ]; then fail "cursor-bar move sent $bytes bytes"; fi

# Idle CPU while waiting for a key.
pid=$(tuishow_pid)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(cpu); sleep 2; after=$(cpu)
echo "idle for 2 s: $((after - before)) clock ticks of CPU (at $(getconf CLK_TCK) per second)"

# The help viewer: opens on F1, scrolls to the end, closes on Esc.
tm send-keys -t s F1
wait_for "─ Help ─" || fail "F1 did not open the help viewer"
screen | grep -q "Overview of the key-table editor" || fail "help viewer shows the overview"
tm send-keys -t s C-PageDown
sleep 0.3
screen | grep -q "Index) lists every topic" || fail "Ctrl-PgDn did not show the end of the text"
screen | grep -q "Overview of the key-table editor" && fail "Ctrl-PgDn left the first line visible"
tm send-keys -t s Escape
sleep 0.3
screen | grep -q "─ Help ─" && fail "Esc did not close the help viewer"
screen | grep -q "Item 3" || fail "the list is not back after the help viewer closed"

# The mouse: a click on the covered Notes frame raises it; dragging its border moves it.
mouse() {
    local hex
    read -ra hex < <(printf '%s' "$1" | od -An -tx1 | tr '\n' ' ')
    tm send-keys -t s -H "${hex[@]}"
}
mouse $'\e[<0;50;8M'
mouse $'\e[<0;50;8m'
sleep 0.3
mouse $'\e[<0;50;8M'
mouse $'\e[<32;46;10M'
mouse $'\e[<32;45;11M'
mouse $'\e[<0;45;11m'
sleep 0.4
screen | sed -n 11p | grep -q "Notes" || fail "dragging did not move the Notes frame to row 11"
screen | sed -n 8p | grep -q "Notes" && fail "the Notes frame is still at row 8"
tm send-keys -t s Tab
sleep 0.2

# Esc on the current frame brings the main frame forward; Esc there ends the program.
tm send-keys -t s Escape
sleep 0.3
tm send-keys -t s Escape
check_restored "normal end" 0

# A fatal error shows its box and ends with its code once Esc is pressed.
start
tm send-keys -t s f
wait_for "Fatal error 173" || fail "no fatal-error box"
screen | grep -q "Can't continue. Press <ESC> to exit." || fail "fatal-error text"
tm send-keys -t s Escape
check_restored "fatal error" 173

# SIGTERM, and SIGINT (ignored while the key handling is installed: Ctrl-C is a key).
start
tm send-keys -t s C-c
kill -INT "$(tuishow_pid)"
sleep 0.3
tuishow_pid >/dev/null || fail "Ctrl-C or SIGINT ended tuishow"
kill -TERM "$(tuishow_pid)"
check_restored "SIGTERM" 143

# A terminal wider than a PC screen can be: the screen is 255 columns, in its left part.
start 300
width=$(screen | sed -n 1p | sed 's/ *$//' | LC_ALL=C.UTF-8 wc -m)
[ "$width" -eq 256 ] || fail "main frame on a 300-column terminal: $((width - 1)) columns"
kill -TERM "$(tuishow_pid)"
check_restored "wide terminal" 143

[ $failures -eq 0 ] && echo "all tuishow checks passed"
exit $failures
