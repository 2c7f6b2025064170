#!/usr/bin/env bash
# Every sh block of README.md and HACKING.md runs as written, so that none goes stale; the
# blocks that cannot run here are skipped with their reason shown. The README's quick start is
# five commands against the emulated keyboard.
set -uo pipefail
bin=${KTB_BIN:?KTB_BIN not set}
src=${KTB_SRC:?KTB_SRC not set}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
. "$(dirname "$0")/doc_blocks_lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ran=0 skipped=0
for doc in README.md HACKING.md; do
    mkdir -p "$work/$doc"
    while IFS=$'\t' read -r line reason; do
        where="$doc:$line"
        if [ -n "$reason" ]; then
            echo "$where: skipped: $reason"
            skipped=$((skipped + 1))
            continue
        fi
        if run_doc_block "$work/$doc/block-$line.sh" "$work/$doc/log-$line"; then
            echo "$where: ran"
        else
            fail "$where: the block failed:"
            sed 's/^/    /' "$work/$doc/block-$line.sh"
            echo "  its output:"
            sed 's/^/    /' "$work/$doc/log-$line"
        fi
        ran=$((ran + 1))
    done < <(doc_blocks "$src/$doc" "$work/$doc")
done

# The quick start: the first block after its heading, five commands.
quick=$(awk '/^## Quick start/ { on = 1 } on && /^```sh$/ { start = NR } start && /^```$/ && NR > start { print start; exit }' "$src/README.md")
if [ -z "$quick" ]; then
    fail "README.md has no quick start block"
else
    commands=$(grep -cv '^\s*$' "$work/README.md/block-$quick.sh")
    [ "$commands" = 5 ] || fail "the quick start has $commands commands, not five"
    grep -q KBEMU "$work/README.md/block-$quick.sh" || fail "the quick start does not start KBEMU"
fi
echo "$ran blocks ran, $skipped skipped"
[ "$ran" -gt 0 ] || fail "no block ran"
exit $failures
