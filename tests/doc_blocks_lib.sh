# shellcheck shell=bash
# Runs the sh blocks of a Markdown file as a reader would type them: each in a scratch
# directory of its own, with the programs of $bin on PATH and an emulated keyboard attached
# as the cable and COM1 (KTBKBD, KTBCOM1). A block preceded by a line
# "<!-- doc-test: skip REASON -->" is not run; the reason is printed. A process a block leaves
# running in its directory (a KBEMU it started) is ended afterwards.
# Set before sourcing: `bin` (the programs), `fail` (a function counting a failure).

# Lists the blocks of FILE as "LINE<TAB>SKIP-REASON" and writes each block's text into
# DIR/block-LINE.sh.
doc_blocks() {
    local file=$1 dir=$2
    awk -v dir="$dir" '
        /^<!-- doc-test: skip / { reason = $0; sub(/^<!-- doc-test: skip /, "", reason); sub(/ -->$/, "", reason); next }
        /^```sh$/ && !inside { inside = 1; start = NR; out = dir "/block-" NR ".sh"; printf "" > out; next }
        /^```/ && inside { inside = 0; close(out); print start "\t" reason; reason = ""; next }
        inside { print > out; next }
        /[^ ]/ { reason = "" }
    ' "$file"
}

# The processes whose working directory lies in DIR: what a block left running there.
processes_in() {
    local p cwd
    for p in /proc/[0-9]*; do
        cwd=$(readlink "$p/cwd" 2>/dev/null) || continue
        [[ $cwd == "$1" || $cwd == "$1"/* ]] && echo "${p#/proc/}"
    done
}

# Runs one block in a fresh directory; true when it exits with 0 within 120 seconds.
run_doc_block() {
    local script=$1 log=$2 here kb kbemu_pid rc
    here=$(mktemp -d)
    chmod 755 "$here"
    kb=$here/keyboard.sock
    # KBEMU names the socket on its first output line once it listens; the socket file is
    # there from the bind, before connections are taken.
    "${bin:?bin not set}/KBEMU" --socket "$kb" >"$here.kbemu" 2>/dev/null &
    kbemu_pid=$!
    for _ in $(seq 300); do [ -s "$here.kbemu" ] && break; sleep 0.1; done
    (cd "$here" && PATH="$bin:$PATH" KTBKBD=$kb KTBCOM1=$kb \
        timeout 120 bash -e -o pipefail "$script" </dev/null >"$log" 2>&1)
    rc=$?
    kill "$kbemu_pid" 2>/dev/null
    wait "$kbemu_pid" 2>/dev/null
    local left
    left=$(processes_in "$here")
    # shellcheck disable=SC2086
    [ -z "$left" ] || kill $left 2>/dev/null
    sleep 0.2
    rm -rf "$here" "$here.kbemu"
    return "$rc"
}
