#!/usr/bin/env bash
# The bash completion of every program: the words offered for options, serial ports and files.
#   completion_test.sh [COMPLETIONS-DIR]
# Without a directory the source tree's completion file is sourced; with one (an installed
# share/bash-completion/completions) each program's completion is loaded from there by
# bash-completion's own loader, as an interactive shell does.
set -uo pipefail
src=${KTB_SRC:-$(cd "$(dirname "$0")/.." && pwd)}
dir=${1:-}
programs=(ktbc KTBEDIT ktbedit KBSEND kbsend KTBREAD ktbread KBREAD kbread KBCOPY kbcopy
    KTBCOPY ktbcopy KTBCOPY-LED ktbcopy-led KBEMU kbemu KTBINFO ktbinfo KTBDIFF ktbdiff)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if [ -z "$dir" ]; then
    # shellcheck source=../completion/ktb.bash
    . "$src/completion/ktb.bash"
else
    loader=/usr/share/bash-completion/bash_completion
    [ -f "$loader" ] || { echo "bash-completion missing: $loader"; exit 1; }
    for p in "${programs[@]}"; do
        [ -e "$dir/$p" ] || fail "no completion file for $p in $dir"
    done
    # The loader looks in BASH_COMPLETION_USER_DIR/completions first.
    user=$(mktemp -d)
    ln -s "$dir" "$user/completions"
    export BASH_COMPLETION_USER_DIR=$user
    # shellcheck disable=SC1090
    . "$loader"
    for p in "${programs[@]}"; do __load_completion "$p" || fail "bash-completion loads nothing for $p"; done
    rm -rf "$user"
fi
for p in "${programs[@]}"; do
    complete -p "$p" >/dev/null 2>&1 || fail "no completion registered for $p"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch a.ktb B.KTB c.kts D.TXT e.bin f.svg
mkdir sub

# The sorted words offered for a command line whose cursor is at its end.
offered() {
    local fn
    fn=$(complete -p "${1%% *}" | sed -n 's/.* -F \([^ ]*\) .*/\1/p')
    COMP_LINE=$1 COMP_POINT=${#1} COMPREPLY=()
    "$fn"
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}
expect() {
    local got
    got=$(offered "$1")
    [ "$got" = "$2" ] || fail "'$1': offered '$got', expected '$2'"
}
# Words that must be among those offered, and words that must not.
expect_has() {
    local got w want unwanted
    got=" $(offered "$1") "
    read -ra want <<<"$2"
    read -ra unwanted <<<"${3:-}"
    for w in "${want[@]}"; do [[ $got == *" $w "* ]] || fail "'$1': '$w' not offered (got$got)"; done
    for w in "${unwanted[@]}"; do [[ $got != *" $w "* ]] || fail "'$1': '$w' offered"; done
}

# Files of each program's type, in any case of letters, and directories.
expect "ktbc " "D.TXT c.kts sub"
expect "ktbc --decompile " "B.KTB a.ktb sub"
expect "ktbc --decompile a.ktb -o " "D.TXT c.kts sub"
expect "KTBDIFF " "B.KTB D.TXT a.ktb c.kts sub"
expect "KTBINFO -s a.ktb " "B.KTB a.ktb sub"
expect "KTBINFO -l a.ktb " "D.TXT c.kts sub"
expect "KBEMU --image " "B.KTB a.ktb sub"
expect_has "KTBEDIT " "a.ktb B.KTB sub /E /COM1: --help" "c.kts e.bin"
expect_has "kbcopy " "a.ktb B.KTB /S: /V --version" "c.kts"
expect "KTBEDIT $work/" "$work/B.KTB $work/a.ktb $work/sub"

# Options.
expect "ktbc --de" "--decompile"
expect "ktbc --decompile a.ktb --s" "--same-table"
expect "ktbc --check --format=" "json sarif text"
expect "ktbc --st" "--strict"
expect "ktbc --check c.kts --w" "--werror"
expect "KTBEDIT /E" "/E"
expect "ktbcopy-led /X" "/X"
expect "KTBREAD /H" "/H"
expect "KBREAD /@" "/@"
expect "KBSEND /W" "/W"
expect "KBSEND E" ""
expect "KBSEND --f" "--firmware"
expect "KBSEND --firmware /COM1:96" "9600,O,8,1"
expect "KBEMU --fo" "--format"
expect "KBEMU --ha" "--hang-up"
expect "KBEMU --format 96" "9600,E,8,1 9600,N,8,1 9600,O,8,1"
expect "KTBINFO -" "--help --legends --svg --version -l -n -s"
expect "KTBINFO --svg " "B.KTB a.ktb c.kts sub"
expect "KTBINFO --svg a.ktb " "f.svg sub"
expect "KTBINFO --legends c.kts --" "--key-mm --paper"
expect "KTBINFO --legends c.kts out.svg --paper " "a4 letter"
expect "KTBDIFF --svg a.ktb c.kts " "f.svg sub"
expect "KTBDIFF --s" "--svg"
expect "KTBINFO -n " "0 1 2 3 4 5 6 7 8 9"
expect "KTBDIFF --q" "--quiet"

# Serial port words: the part after the colon, as bash replaces it.
expect "KBCOPY /COM" "/COM1: /COM2:"
expect_has "KTBREAD /COM1:" "? * 9600,O,8,1 38400,O,8,1 300,O,8,1"
expect "KTBCOPY /COM2:19" "19200,O,8,1"
expect "KTBEDIT /COM1:?" "?"
# The safe write's backup: any path after /S:.
expect "KBCOPY /S:su" "sub"
expect "ktbcopy /s:B." "B.KTB"

# The rules --disable takes come from the compiler itself (KTB_BIN, else the one on PATH).
[ -n "${KTB_BIN:-}" ] && PATH=$KTB_BIN:$PATH
if ktbc --list-rules >/dev/null 2>&1; then
    expect "ktbc --check --disable mod" "modifier-text"
    expect "ktbc --check a.kts --disable=dup" "duplicate-level"
else
    echo "ktbc --list-rules not available: --disable's rules not checked"
fi

if [ $failures -eq 0 ]; then echo "all completion checks passed"; fi
exit $failures
