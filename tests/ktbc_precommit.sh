#!/bin/bash
# pre-commit with this repository's hook definition, offline: a commit that adds a source with
# an error is refused and shows the diagnostic; the fixed source is committed.
set -u
: "${KTB_BIN:?}" "${KTB_SRC:?}"
command -v pre-commit >/dev/null || { echo "pre-commit is not installed" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp PRE_COMMIT_HOME=$tmp/cache PATH="$KTB_BIN:$PATH" GIT_CONFIG_NOSYSTEM=1
export GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@example.invalid
export GIT_COMMITTER_NAME=t GIT_COMMITTER_EMAIL=t@example.invalid
# Git may reach local repositories only: nothing leaves the machine.
export GIT_ALLOW_PROTOCOL=file
fail() { echo "FAIL: $*" >&2; exit 1; }

# The hook repository: the repository's .pre-commit-hooks.yaml in a clone of its own.
hooks=$tmp/hooks
{ git init -q "$hooks" && cp "$KTB_SRC/.pre-commit-hooks.yaml" "$hooks/" &&
    git -C "$hooks" add . && git -C "$hooks" commit -qm hooks; } || fail "hook repository"
rev=$(git -C "$hooks" rev-parse HEAD)

project=$tmp/project
{ git init -q "$project" && cd "$project"; } || fail "project repository"
cat > .pre-commit-config.yaml <<CONFIG
repos:
  - repo: $hooks
    rev: $rev
    hooks:
      - id: ktbc-check
CONFIG
{ git add .pre-commit-config.yaml && git commit -qm config; } || fail "first commit"
pre-commit install >/dev/null || fail "pre-commit install"

printf 'TYPE BIR\nA01: "a"\nFOO\n' > till.kts
echo "not a source" > notes.txt
git add till.kts notes.txt
if out=$(git commit -m broken 2>&1); then fail "a source with an error was committed"; fi
grep -q "till.kts:3:1: error: 'FOO' unknown command \[unknown-command\]" <<<"$out" ||
    fail "no diagnostic in: $out"

printf 'TYPE BIR\nA01: "a"\n' > till.kts
git add till.kts
out=$(git commit -m fixed 2>&1) || fail "the fixed source was refused: $out"
[ "$(git log --format=%s -1)" = fixed ] || fail "no commit"
echo "pre-commit: refused the broken source, committed the fixed one"
