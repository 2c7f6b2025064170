#!/usr/bin/env bash
# The packages as a user gets them: cpack makes the Debian package and the tarball from the
# build tree; the package is unpacked into a scratch root (dpkg-deb -x, nothing installed on
# the system), the tarball into a directory of its own, and cmake --install puts the build
# into a prefix of its own. From there every program answers
# --help and --version, ktbc compiles and decompiles an example, KTBEDIT (by its lower-case
# link, without KTBHELP) shows a help text on F1, every man page renders, the completion loads
# through bash-completion, and lintian finds no error in the package.
set -uo pipefail
build=${KTB_BUILD:?KTB_BUILD not set}
src=${KTB_SRC:?KTB_SRC not set}
version=${KTB_VERSION:?KTB_VERSION not set}
wait_tenths=150
. "$(dirname "$0")/tmux_lib.sh"

programs=(ktbc KTBEDIT KBSEND KTBREAD KBREAD KBCOPY KTBCOPY KTBCOPY-LED KBEMU KTBINFO KTBDIFF)

# The packages, made in the scratch directory so the build tree keeps no package state.
cpack --config "$build/CPackConfig.cmake" -G "DEB;TGZ" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; echo "cpack failed"; exit 1; }
deb=$(find "$work/out" -maxdepth 1 -name "ktb_${version}_*.deb")
tgz=$(find "$work/out" -maxdepth 1 -name "ktb-${version}-*.tar.gz")
if [ ! -f "$deb" ] || [ ! -f "$tgz" ]; then ls "$work/out"; echo "cpack made no package"; exit 1; fi
root=$work/root
dpkg-deb -x "$deb" "$root" || { echo "dpkg-deb -x failed"; exit 1; }
mkdir "$work/tar"
tar xzf "$tgz" -C "$work/tar" || { echo "the tarball does not unpack"; exit 1; }
tar_bin=$(find "$work/tar" -mindepth 2 -maxdepth 2 -name bin -type d)
echo "package $(basename "$deb") ($(stat -c %s "$deb") bytes), tarball $(basename "$tgz")"
# And an install into a prefix of its own, whose manifest lists the links too.
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; echo "cmake --install failed"; exit 1; }
for f in bin/ktbedit bin/KTBEDIT bin/ktbcopy-led share/man/man1/ktbedit.1.gz \
    share/bash-completion/completions/ktbedit share/ktb/KTBEDIT.HLP share/doc/ktb/LICENSE; do
    grep -qxF "$prefix/$f" "$build/install_manifest.txt" || fail "install_manifest.txt lists no $f"
done

# What the package holds, and what it depends on (computed by dpkg-shlibdeps).
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libncursesw* && $depends == *libc6* ]] || fail "Depends: '$depends'"
for p in "${programs[@]}"; do
    lower=${p,,}
    [ -x "$root/usr/bin/$p" ] || fail "no /usr/bin/$p"
    [ "$lower" = "$p" ] || [ "$(readlink "$root/usr/bin/$lower")" = "$p" ] || fail "no link /usr/bin/$lower"
    [ -e "$root/usr/share/man/man1/$p.1.gz" ] || fail "no man page $p.1"
    [ -e "$root/usr/share/man/man1/$lower.1.gz" ] || fail "no man page $lower.1"
    [ -e "$root/usr/share/bash-completion/completions/$lower" ] || fail "no completion for $lower"
done
for f in usr/share/ktb/KTBEDIT.HLP usr/share/doc/ktb/copyright usr/share/doc/ktb/changelog.gz \
    usr/share/doc/ktb/README.md usr/share/man/man5/kts.5.gz usr/share/man/man5/ktb.5.gz \
    usr/share/man/man7/ktb-tools.7.gz; do
    [ -f "$root/$f" ] || fail "no /$f"
done
grep -q '^License: Apache-2.0' "$root/usr/share/doc/ktb/copyright" || fail "copyright names no license"
zcat "$root/usr/share/doc/ktb/changelog.gz" | head -1 | grep -q "^ktb ($version)" ||
    fail "changelog does not start at $version"
for f in LICENSE CHANGELOG.md README.md; do
    [ -f "$(dirname "$tar_bin")/share/doc/ktb/$f" ] || fail "the tarball has no share/doc/ktb/$f"
done

# Every installed program hardened as Debian builds its packages: a position-independent
# executable, full RELRO (the relocations read-only and bound at start), the stack protector,
# FORTIFY_SOURCE's checked functions and control-flow protection. The last is seen in the
# code (ENDBR64 at the branch targets): the linker marks a program IBT and SHSTK only when every
# object carries the mark, and the C start-up files of some releases carry none.
hardened() {
    local exe=$1 problems=() header segments dynamic symbols code
    # Each read whole: grep -q stopping early would fail the pipe.
    header=$(readelf -h "$exe") segments=$(readelf -lW "$exe") dynamic=$(readelf -dW "$exe")
    symbols=$(readelf --dyn-syms -W "$exe") code=$(objdump -d "$exe")
    grep -q 'Type:.*DYN' <<<"$header" || problems+=("not PIE")
    grep -q GNU_RELRO <<<"$segments" || problems+=("no RELRO")
    grep -Eq 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || problems+=("no BIND_NOW")
    grep -q '__stack_chk_fail' <<<"$symbols" || problems+=("no stack protector")
    grep -Eq '__[a-z_]+_chk@' <<<"$symbols" || problems+=("no fortified functions")
    [ "$(grep -c endbr64 <<<"$code")" -gt 100 ] || problems+=("no control-flow protection")
    [ ${#problems[@]} -eq 0 ] || fail "$exe: ${problems[*]}"
}
exes=()
for exe in "$root"/usr/bin/*; do
    [ -L "$exe" ] || exes+=("$exe")
done
for exe in "${exes[@]}"; do hardened "$exe"; done
if command -v hardening-check >/dev/null; then
    # (its control-flow check reads the mark only; the code was checked above)
    out=$(hardening-check --quiet --nocfprotection "${exes[@]}" 2>&1) || fail "hardening-check: $out"
fi
echo "${#exes[@]} installed programs hardened"

# The shipped examples compile with the installed ktbc, without an error.
examples=("$root"/usr/share/doc/ktb/examples/*.kts)
[ ${#examples[@]} -ge 9 ] || fail "only ${#examples[@]} examples in /usr/share/doc/ktb/examples"
mkdir "$work/examples"
cp "${examples[@]}" "$work/examples/"
for kts in "$work"/examples/*.kts; do
    out=$(cd "$work/examples" && "$root/usr/bin/ktbc" "$(basename "$kts")" 2>&1)
    [[ $? == 0 && $out == *OK && $out != *ERROR* && -s ${kts%.kts}.ktb ]] ||
        fail "the installed ktbc on the shipped $(basename "$kts"): $out"
done
echo "${#examples[@]} shipped examples compiled"

# --help and --version of every program, by both names, from both trees.
for dir in "$root/usr/bin" "$tar_bin"; do
    for p in "${programs[@]}" ktbedit kbcopy; do
        out=$("$dir/$p" --help 2>/dev/null)
        rc=$?
        if [ $rc != 0 ] || [ -z "$out" ]; then fail "$p --help: exit $rc, output '${out:0:60}'"; fi
        out=$("$dir/$p" --version 2>/dev/null)
        rc=$?
        if [ $rc != 0 ] || [[ $out != *"$version"* ]]; then fail "$p --version: exit $rc, output '$out'"; fi
    done
done

# An example compiled, decompiled and compiled back to the same bytes, by the packaged ktbc.
mkdir "$work/tables"
cp "$src/examples/german.kts" "$work/tables/"
(
    cd "$work/tables" &&
        "$root/usr/bin/ktbc" german.kts >compile.txt &&
        "$root/usr/bin/ktbc" --decompile german.ktb -o back.kts &&
        "$root/usr/bin/ktbc" back.kts >/dev/null && cmp german.ktb back.ktb
) || fail "compile, decompile and compile back: $(cat "$work/tables/compile.txt")"
"$root/usr/bin/ktbinfo" "$work/tables/german.ktb" | grep -q '^language 1 GR' ||
    fail "ktbinfo does not read the compiled example"

# KTBEDIT by its lower-case link from each of the three trees: F1 on the main screen shows the help file's
# text, found relative to the program (the build tree's help file is not beside it).
help_shown() {
    local ktbedit=$1 what=$2
    fresh_server
    tm -f /dev/null new-session -d -s s -x 80 -y 25 \
        "cd $work/tables; env -u KTBHELP KTBCFG=$work/KTBEDIT.CFG $ktbedit german.ktb; echo EXIT=\$? > $work/status; echo DONE; sleep 60"
    wait_for "F1 Help  F2 Save" || { fail "$what: no main screen"; screen; return; }
    keys F1
    wait_fixed "The main screen" || { fail "$what: F1 shows no help text"; screen; }
    screen | grep -q "No help available" && fail "$what: no help file found"
    keys Escape
    wait_gone "The main screen" || fail "$what: the help stays open"
    keys M-x
    wait_for "exit" && keys y
    wait_for DONE || fail "$what: the editor did not end"
    grep -q EXIT=0 "$work/status" || fail "$what: exit status $(cat "$work/status")"
}
help_shown "$root/usr/bin/ktbedit" "package"
help_shown "$tar_bin/ktbedit" "tarball"
help_shown "$prefix/bin/ktbedit" "cmake --install"

# Every man page renders without a warning from man.
pages=0
for page in "$root"/usr/share/man/man[157]/*.gz; do
    out=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$out" ] || fail "$(basename "$page"): $out"
    [ "$(MANWIDTH=80 man -l "$page" 2>/dev/null | wc -l)" -gt 10 ] || fail "$(basename "$page") renders empty"
    pages=$((pages + 1))
done
echo "$pages man pages rendered"

# The installed completion, loaded by bash-completion as an interactive shell does.
KTB_BIN=$root/usr/bin bash "$src/tests/completion_test.sh" "$root/usr/share/bash-completion/completions" >"$work/completion.txt" 2>&1 ||
    fail "completion from the package: $(cat "$work/completion.txt")"

# lintian: no errors and, with every tag shown, no hardening tag; the rest is printed.
if command -v lintian >/dev/null; then
    lintian --fail-on error -I --pedantic "$deb" >"$work/lintian.txt" 2>&1 ||
        fail "lintian reports errors"
    grep -v 'running with root privileges' "$work/lintian.txt"
    ! grep -q 'hardening-' "$work/lintian.txt" || fail "lintian: $(grep 'hardening-' "$work/lintian.txt")"
    echo "lintian: $(grep -c '^E:' "$work/lintian.txt") errors, $(grep -c '^W:' "$work/lintian.txt") warnings"
else
    fail "lintian missing"
fi

[ $failures -eq 0 ] && echo "all package checks passed"
exit $failures
