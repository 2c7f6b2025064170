#!/usr/bin/env bash
# The repository cloned where a new user may put it, under a directory only its owner may
# enter (a home of mode 0700, a mktemp -d) and on a path with spaces: the programs of the
# quick start build there, and the README's quick start runs as written against them.
set -uo pipefail
src=${KTB_SRC:?KTB_SRC not set}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
. "$(dirname "$0")/doc_blocks_lib.sh"
command -v git >/dev/null || { echo "SKIP: git missing"; exit 0; }
git -C "$src" rev-parse --git-dir >/dev/null 2>&1 || { echo "SKIP: $src is no git checkout"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 700 "$work"
checkout="$work/my projects/ktb checkout"
mkdir -p "$(dirname "$checkout")"
git clone -q "$src" "$checkout" || { fail "git clone"; exit 1; }

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 4 ] || jobs=4
if ! { cmake -S "$checkout" -B "$checkout/build" -DCMAKE_BUILD_TYPE=Release -DKTB_TESTS=OFF \
    -DKTB_BENCH=OFF && cmake --build "$checkout/build" -j "$jobs" \
    --target KBEMU ktbc KBCOPY KTBREAD KTBDIFF; } >"$work/build.log" 2>&1; then
    tail -20 "$work/build.log"
    fail "the build in '$checkout'"
    exit 1
fi
echo "built in '$checkout'"

bin=$checkout/build/bin
mkdir "$work/blocks"
quick=$(awk '/^## Quick start/ { on = 1 } on && /^```sh$/ { print NR; exit }' "$checkout/README.md")
[ -n "$quick" ] || { fail "the clone's README has no quick start"; exit 1; }
doc_blocks "$checkout/README.md" "$work/blocks" >/dev/null
if run_doc_block "$work/blocks/block-$quick.sh" "$work/quick.log"; then
    echo "the quick start ran:"
    sed 's/^/    /' "$work/quick.log"
else
    fail "the quick start failed:"
    sed 's/^/    /' "$work/quick.log"
fi
exit $failures
