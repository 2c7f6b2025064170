#!/bin/bash
# ktbc beside the console keymap tools of Debian's kbd package (dumpkeys, loadkeys), measured
# in one run: decompiling a full image against dumpkeys writing a keymap of about as many lines,
# and ktbc --check on a warning-heavy source against loadkeys -b compiling a keymap, both per
# 1,000 lines. kbd is needed by this benchmark alone: apt-get install kbd. dumpkeys reads the
# console's keymap; where it can reach no console, the figures it needs are left out. A second
# ktbc (an earlier build, say) is measured in the same turns and shown beside the first.
# Usage: bench/kbd_compare.sh [KTBC] [RUNS] [KTBC_BEFORE]
set -u
ktbc=${1:-build/bin/ktbc}
runs=${2:-50}
before=${3:-}
for tool in dumpkeys loadkeys; do
    command -v "$tool" > /dev/null || { echo "kbd_compare: $tool missing (apt-get install kbd)" >&2; exit 77; }
done
for k in "$ktbc" ${before:+"$before"}; do
    [ -x "$k" ] || { echo "kbd_compare: no ktbc at $k" >&2; exit 2; }
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# Microseconds per run of each command of `commands`, its output thrown away. The commands
# run in turns (A B C A B C ...), so that a change in the machine's speed falls on all alike;
# the shell's own clock is read around each run, no process is started for it.
commands=()
per_run=()
time_in_turns() {
    local i c t0 t1
    local -a total=()
    for c in "${!commands[@]}"; do total[c]=0; done
    for ((i = 0; i < runs; i++)); do
        for c in "${!commands[@]}"; do
            t0=${EPOCHREALTIME/./}
            eval "${commands[c]}" > /dev/null 2>&1
            t1=${EPOCHREALTIME/./}
            total[c]=$((total[c] + t1 - t0))
        done
    done
    per_run=()
    for c in "${!commands[@]}"; do per_run[c]=$((total[c] / runs)); done
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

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

echo "kbd_compare: $runs runs each, in turns, microseconds per run"
k=$(printf %q "$ktbc")
b=$(printf %q "$before")
if dumpkeys > "$dir/all.map" 2> /dev/null; then
    head -n 1000 "$dir/all.map" > "$dir/km.map"
    full=$(dumpkeys -f 2> /dev/null | wc -l)
    commands=("$k --decompile $dir/full.ktb" "dumpkeys -f"
        "$k --check --max-diagnostics=0 $dir/warn.kts" "loadkeys -b $dir/km.map")
    [ -z "$before" ] || commands+=("$b --decompile $dir/full.ktb"
        "$b --check --max-diagnostics=0 $dir/warn.kts")
    time_in_turns
    echo "decompile a full image ($lines lines):  ktbc ${per_run[0]}, dumpkeys -f ($full lines)" \
        "${per_run[1]}; per line $(ratio "$((per_run[0] * full))" "$((per_run[1] * lines))")x"
    echo "check 1,000 warning lines: ktbc --check ${per_run[2]}, loadkeys -b (1,000 lines)" \
        "${per_run[3]}; $(ratio "${per_run[2]}" "${per_run[3]}")x"
    [ -z "$before" ] || echo "before ($before): decompile ${per_run[4]}, per line" \
        "$(ratio "$((per_run[4] * full))" "$((per_run[1] * lines))")x; check ${per_run[5]}," \
        "$(ratio "${per_run[5]}" "${per_run[3]}")x"
else
    echo "dumpkeys reaches no console here: no keymap to compare with (ktbc figures alone)"
    commands=("$k --decompile $dir/full.ktb" "$k --check --max-diagnostics=0 $dir/warn.kts")
    [ -z "$before" ] || commands+=("$b --decompile $dir/full.ktb"
        "$b --check --max-diagnostics=0 $dir/warn.kts")
    time_in_turns
    echo "decompile a full image ($lines lines): ktbc ${per_run[0]}"
    echo "check 1,000 warning lines: ktbc --check ${per_run[1]}"
    [ -z "$before" ] || echo "before ($before): decompile ${per_run[2]}, check ${per_run[3]}"
fi
