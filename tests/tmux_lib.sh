# shellcheck shell=bash
# Shared part of the tmux tests, sourced after `set -uo pipefail`: a scratch directory `work`
# holding the tmux server's socket `sock`, failure counting, and waiting on the pane.
# Set before sourcing: `bin` (the programs' directory or a program), `wait_tenths` (how long
# wait_for waits, 100 = 10 s) and `key_pause` (seconds after each `keys`). A script defines `on_exit` for its own clean-up; every tmux
# server whose socket is $work/tmux*.sock is killed on exit.
command -v tmux >/dev/null || { echo "tmux missing"; exit 1; }
work=$(mktemp -d)
sock=$work/tmux.sock
wait_tenths=${wait_tenths:-100}
key_pause=${key_pause:-0.2}
failures=0
# The programs through a link in a directory of its own: the shell command lines given to tmux
# name them unquoted, and the build tree may lie on a path with spaces.
links=$(mktemp -d)
if [ -n "${bin:-}" ]; then
    ln -s "$bin" "$links/${bin##*/}" && bin=$links/${bin##*/}
fi

tmux_lib_exit() {
    declare -F on_exit >/dev/null && on_exit
    for s in "$work"/tmux*.sock; do [ -S "$s" ] && tmux -S "$s" kill-server 2>/dev/null; done
    rm -rf "$work" "$links"
}
trap tmux_lib_exit EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
tm() { tmux -S "$sock" "$@"; }
screen() { tm capture-pane -t s -p; }
# Waits until the pane shows a pattern (up to $2 tenths of a second, default wait_tenths).
wait_for() {
    for _ in $(seq "${2:-$wait_tenths}"); do screen | grep -q -- "$1" && return 0; sleep 0.1; done
    return 1
}
# The same for a fixed text.
wait_fixed() {
    for _ in $(seq "${2:-$wait_tenths}"); do screen | grep -qF -- "$1" && return 0; sleep 0.1; done
    return 1
}
# Waits until the pane no longer shows a pattern.
wait_gone() {
    for _ in $(seq "${2:-$wait_tenths}"); do screen | grep -q -- "$1" || return 0; sleep 0.1; done
    return 1
}
# The pid of the program started in this script's pane (a child of the pane's shell whose
# command line starts with $1). Other tests run the same programs at the same time, so a
# machine-wide search could find, and signal, one of theirs.
pane_program_pid() {
    pgrep -P "$(tm display -p -t s '#{pane_pid}')" -f "^$1"
}
# The name of the file in a directory whose name matches $2 in any case of letters (empty: none).
name_in() { find "$1" -maxdepth 1 -iname "$2" -printf '%f\n' | head -1; }
keys() { tm send-keys -t s "$@"; sleep "$key_pause"; }
type_text() { tm send-keys -t s -l "$1"; sleep 0.2; }
# Kills the current tmux server and moves to a fresh socket: a dying server may still hold the
# old one.
fresh_server() {
    tm kill-server 2>/dev/null
    servers=$((${servers:-0} + 1))
    sock=$work/tmux-$servers.sock
}
# The terminal is given back after a run started by the script's `start`, whose shell wrote
# the exit status to $work/status and the tty settings to $work/stty.before and stty.after.
check_restored() {
    local what=$1 want=$2
    wait_for DONE || { fail "$what: the pane never finished"; return; }
    grep -q "EXIT=$want" "$work/status" || fail "$what: exit status $(cat "$work/status")"
    cmp -s "$work/stty.before" "$work/stty.after" || fail "$what: tty settings not restored"
    [ "$(tm display -p -t s '#{alternate_on}')" = 0 ] || fail "$what: still on the alternate screen"
    [ "$(tm display -p -t s '#{mouse_any_flag}')" = 0 ] || fail "$what: mouse reports still on"
    [ "$(tm display -p -t s '#{cursor_flag}')" = 1 ] || fail "$what: cursor left hidden"
}
