#!/bin/bash
# ktbc beside the console keymap tools of Debian's kbd package (dumpkeys, loadkeys), measured
# in one run: decompiling a full image against dumpkeys writing a keymap of about as many lines,
# and ktbc --check on a warning-heavy source against loadkeys -b compiling a keymap, both per
# 1,000 lines. kbd is needed by this benchmark alone: apt-get install kbd. dumpkeys reads the
# console's keymap; where it can reach no console, the figures it needs are left out.
# Usage: bench/kbd_compare.sh [KTBC] [RUNS]
set -u
ktbc=${1:-build/bin/ktbc}
runs=${2:-50}
for tool in dumpkeys loadkeys; do
    command -v "$tool" > /dev/null || { echo "kbd_compare: $tool missing (apt-get install kbd)" >&2; exit 77; }
done
[ -x "$ktbc" ] || { echo "kbd_compare: no ktbc at $ktbc" >&2; exit 2; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# Milliseconds per run of a command, its output thrown away.
per_run() {
    local start end i
    start=$(date +%s%N)
    for ((i = 0; i < runs; i++)); do "$@" > /dev/null 2>&1; done
    end=$(date +%s%N)
    echo $(((end - start) / runs / 1000)) # microseconds
}

# A full image: key lines on eight level kinds until the image is near 8000 bytes.
awk 'BEGIN {
    print "TYPE BIR"; print "LANG US"
    split("Hello|total|{F1}|{ENTER}|abc{TAB}x|Price: 1,50|{CTRL+c}|x y z|{SHIFT+a}b", w, "|")
    split("|+S|+C|+A|-S-C-A/K/A|/S|+S+C|+L", lv, "|")
    n = 0
    for (l = 1; l <= 8; l++) for (r = 0; r < 8; r++) for (c = 1; c <= 16; c++) {
        if (n++ >= 464) exit
        printf "%c%02d%s: \"%s\"\n", 65 + r, c, lv[l], w[(n * 7) % 9 + 1]
    }
}' > "$dir/full.kts"
"$ktbc" "$dir/full.kts" > /dev/null || exit 1
"$ktbc" --decompile "$dir/full.ktb" > "$dir/back.kts" || exit 1
lines=$(wc -l < "$dir/back.kts")

# 1,000 key lines on the Shift level: a warning or two each.
awk 'BEGIN { print "TYPE BIR"; split("\"1\"|\"100%\"|\"a\"|\"{F1}\"|\"x\"", t, "|")
    for (i = 0; i < 1000; i++) printf "%c%02d+S: %s\n", 65 + i % 8, int(i / 8) % 16 + 1, t[i % 5 + 1] }' \
    > "$dir/warn.kts"

echo "kbd_compare: $runs runs each, microseconds per run"
if dumpkeys > "$dir/all.map" 2> /dev/null; then
    head -n 1000 "$dir/all.map" > "$dir/km.map"
    full=$(dumpkeys -f 2> /dev/null | wc -l)
    a=$(per_run "$ktbc" --decompile "$dir/full.ktb")
    b=$(per_run dumpkeys -f)
    echo "decompile a full image ($lines lines):  ktbc $a, dumpkeys -f ($full lines) $b;" \
        "per line $(awk -v a="$a" -v b="$b" -v la="$lines" -v lb="$full" 'BEGIN { printf "%.2f", (a / la) / (b / lb) }')x"
    a=$(per_run "$ktbc" --check --max-diagnostics=0 "$dir/warn.kts")
    b=$(per_run loadkeys -b "$dir/km.map")
    echo "check 1,000 warning lines: ktbc --check $a, loadkeys -b (1,000 lines) $b;" \
        "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / b }')x"
else
    echo "dumpkeys reaches no console here: no keymap to compare with (ktbc figures alone)"
    echo "decompile a full image ($lines lines): ktbc $(per_run "$ktbc" --decompile "$dir/full.ktb")"
    echo "check 1,000 warning lines: ktbc --check $(per_run "$ktbc" --check --max-diagnostics=0 "$dir/warn.kts")"
fi
