#!/usr/bin/env bash
# Lints the built man pages in DIR: mandoc's checks at warning level and groff's warnings. The
# two notes mandoc makes on every page scdoc writes (a paragraph macro after a heading or on an
# empty paragraph) are its output style, not faults, and are left out.
set -uo pipefail
dir=${1:?usage: lint.sh BUILT-MAN-DIR}
pages=("$dir"/*.[157])
[ -e "${pages[0]}" ] || { echo "no man pages in $dir"; exit 1; }
status=0
for page in "${pages[@]}"; do
    found=$({
        if command -v mandoc >/dev/null; then
            mandoc -T lint -W warning "$page" 2>&1 |
                grep -v -E 'skipping paragraph macro: PP (empty|after S[HS])'
        fi
        groff -man -ww -z "$page" 2>&1
        # Lines man cannot fit or hyphenate show up as warnings when it formats the page.
        MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null
    } | sed "s|^|$(basename "$page"): |")
    if [ -n "$found" ]; then
        echo "$found"
        status=1
    fi
done
command -v mandoc >/dev/null || echo "mandoc missing: checked with groff only"
[ $status = 0 ] && echo "${#pages[@]} man pages clean"
exit $status
