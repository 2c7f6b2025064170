#!/usr/bin/env bash
# ansible-test sanity on the ktb.keyboard collection, every test this machine has the tools for
# (Debian's ansible-core, yamllint, pylint, pycodestyle, python3-voluptuous). ansible-test takes
# a collection from its path, so it runs on a copy at ansible_collections/ktb/keyboard in a
# scratch directory. Not applicable to this collection, so not run: changelog (no changelogs/;
# antsibull-changelog is not in Debian either), empty-init (no __init__.py), pslint (no
# PowerShell; pwsh is not in Debian), shellcheck (no shell scripts).
# Needs KTB_SRC (the source tree).
set -uo pipefail

src=${KTB_SRC:?KTB_SRC names the source tree}
py=/usr/bin/python3
for module in ansible_test yamllint pylint pycodestyle voluptuous; do
    "$py" -c "import $module" 2>/dev/null ||
        { echo "$py lacks $module (Debian: ansible-core, yamllint, pylint, pycodestyle, python3-voluptuous)"; exit 1; }
done

work=$(mktemp -d /tmp/ktb-sanity-XXXXXX)
trap 'rm -rf "$work"' EXIT
copy=$work/ansible_collections/ktb/keyboard
mkdir -p "$(dirname "$copy")"
cp -r "$src/ansible/ansible_collections/ktb/keyboard" "$copy"
version=$("$py" -c 'import sys; print("%d.%d" % sys.version_info[:2])')

cd "$copy" || exit 1
KTB_SANITY_VENV=$work/venv "$py" "$src/tests/ansible_sanity_offline.py" sanity --local \
    --python-interpreter "$py" --python "$version" --color no >"$work/sanity.log" 2>&1
rc=$?
grep -v '^WARNING: .*locale\|^WARNING: Reviewing previous' "$work/sanity.log"
[ "$rc" = 0 ] || { echo "ansible-test sanity: exit $rc"; exit 1; }
tests=$(grep -c '^Running sanity test' "$work/sanity.log")
[ "$tests" -ge 25 ] || { echo "ansible-test ran only $tests sanity tests"; exit 1; }
echo "ansible-test sanity: $tests tests run, none failed"
