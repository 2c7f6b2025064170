#!/usr/bin/env bash
# The time to read a table out of KBEMU: KTBREAD and KBREAD against the safe write's read of the
# same table (KTBCOPY /S finding it in the keyboard already), each the median of a few runs of
# the whole program, side by side with its ratio to the safe write; for a table of 8192 bytes
# (the largest) and one of 1000.
#
#   bench/table_reads.sh [BIN_DIR] [RUNS] [SIZES...]
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$here/build/bin}" && pwd) || exit 1
runs=${2:-7}
shift $(($# > 2 ? 2 : $#))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(8192 1000)
[ -x "$bin/KBEMU" ] || { echo "no KBEMU in $bin (build first)"; exit 1; }

work=$(mktemp -d /tmp/ktb-reads-bench-XXXXXX)
sock=$work/kb.sock
emu=
stop_keyboard() {
    [ -n "$emu" ] && kill "$emu" 2>/dev/null && wait "$emu" 2>/dev/null
    emu=
}
cleanup() {
    stop_keyboard
    rm -rf "$work"
}
trap cleanup EXIT

# KBEMU holding an image of $1 bytes: the magic, its size field, patterned bytes.
start_keyboard() {
    python3 -c '
import sys
size = int(sys.argv[2])
b = bytearray(b"Halv\x00\x00" + size.to_bytes(2, "big"))
b += bytes((i * 7 + 3) % 251 for i in range(size - len(b)))
open(sys.argv[1], "wb").write(b)' "$work/table.ktb" "$1"
    stop_keyboard
    rm -f "$sock" "$work/KEPT.KTB"
    "$bin/KBEMU" --socket "$sock" --image "$work/table.ktb" >/dev/null 2>&1 &
    emu=$!
    for _ in $(seq 100); do [ -S "$sock" ] && break; sleep 0.05; done
}

# Median wall milliseconds of a command run in $work with the keyboard attached; before each
# run `prepare` runs.
median_ms() {
    local prepare=$1
    shift
    local start end
    for _ in $(seq "$runs"); do
        eval "$prepare"
        start=$(date +%s%N)
        (cd "$work" && KTBKBD=$sock KTBCOM1=$sock "$@" >/dev/null 2>&1)
        end=$(date +%s%N)
        echo $(((end - start) / 1000))
    done | sort -n | awk '{ t[NR] = $1 } END { printf "%.1f", t[int((NR + 1) / 2)] / 1000 }'
}

# One line: what, the safe write's time to compare with, then median_ms's arguments.
line() {
    local what=$1 base=$2 ms
    shift 2
    ms=$(median_ms "$@")
    awk -v w="$what" -v m="$ms" -v s="$base" 'BEGIN { printf "%-48s %8s ms  %5.2fx\n", w, m, m / s }'
}

new_file="rm -f '$work/OUT.KTB'"
# Another table in the file: the upload replaces it and is read twice.
other_file="cp '$work/table.ktb' '$work/OUT.KTB'; printf x >>'$work/OUT.KTB'"
for size in "${sizes[@]}"; do
    start_keyboard "$size"
    safe=$(median_ms : "$bin/KTBCOPY" /S:kept table.ktb)
    safe_serial=$(median_ms : "$bin/KTBCOPY" /COM1:9600,O,8,1 /S:kept table.ktb)
    echo "reading a $size-byte table from KBEMU (median of $runs runs of the program)"
    printf '%-48s %8s ms\n' "KTBCOPY /S, the safe write's read, cable" "$safe"
    printf '%-48s %8s ms\n' "KTBCOPY /S, the safe write's read, serial" "$safe_serial"
    line "KTBREAD, cable, new file" "$safe" "$new_file" "$bin/KTBREAD" out
    line "KTBREAD, serial, new file (to the serial one)" "$safe_serial" "$new_file" \
        "$bin/KTBREAD" /COM1:9600,O,8,1 out
    line "KTBREAD, cable, over another file" "$safe" "$other_file" "$bin/KTBREAD" out
    line "KBREAD, new file" "$safe" "$new_file" "$bin/KBREAD" out
    line "KBREAD, over another file" "$safe" "$other_file" "$bin/KBREAD" out
    line "KBREAD /@, the whole EEPROM" "$safe" "$new_file" "$bin/KBREAD" /@ out
done
