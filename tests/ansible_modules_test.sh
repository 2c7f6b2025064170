#!/usr/bin/env bash
# The ktb.keyboard collection: ansible-doc renders both modules and the role, the example
# playbook passes the syntax check, and tests/ansible_modules.yml runs the modules against
# emulated keyboards on the cable, on COM1 at a format to learn, with a smaller EEPROM and on
# COM1 falling silent after one read, each with a firmware number of its own; it runs in the
# work directory, where a relative controller_src is found. Then the till role under --check on
# a new till, without tools or a table yet: it would install and write, and places nothing.
# Needs KTB_BIN (the programs) and KTB_SRC (the source tree).
set -uo pipefail

bin=${KTB_BIN:?KTB_BIN names the programs}
src=${KTB_SRC:?KTB_SRC names the source tree}
command -v ansible-playbook >/dev/null || { echo "ansible-playbook missing (Debian: ansible-core)"; exit 1; }

work=$(mktemp -d /tmp/ktb-modules-XXXXXX)
pids=()
failures=0
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

export ANSIBLE_COLLECTIONS_PATH=$src/ansible ANSIBLE_LOCAL_TEMP=$work/ansible-local \
    ANSIBLE_REMOTE_TEMP=$work/ansible-remote ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0 \
    ANSIBLE_DEPRECATION_WARNINGS=0 ANSIBLE_LOCALHOST_WARNING=0 ANSIBLE_INVENTORY_UNPARSED_WARNING=0

for module in table facts; do
    doc=$(ansible-doc "ktb.keyboard.$module" 2>&1) || fail "ansible-doc ktb.keyboard.$module: $doc"
    for part in OPTIONS EXAMPLES "RETURN VALUES" "bin_dir" "device"; do
        grep -q "$part" <<<"$doc" || fail "ansible-doc ktb.keyboard.$module shows no $part"
    done
done
ansible-doc -t role ktb.keyboard.till 2>&1 | grep -q "ktb_table" || fail "ansible-doc shows no options of the till role"
out=$(ansible-playbook -i localhost, --syntax-check ktb.keyboard.rollout 2>&1) ||
    fail "syntax check of the roll-out playbook: $out"

# The tables: the old one in every keyboard, the new one to write, a source with one error,
# a .KTB file that is no image.
cp "$src/examples/birch_us.kts" "$work/old.kts"
cp "$src/examples/cedar.kts" "$work/new.kts"
printf 'TYPE BIR\nA01: "a"\nNOSUCHSTATEMENT 1\n' >"$work/bad.kts"
head -c 400 /dev/zero >"$work/junk.ktb"
(cd "$work" && "$bin/ktbc" old.kts >/dev/null && "$bin/ktbc" new.kts >/dev/null) ||
    { echo "ktbc failed"; exit 1; }

start() {
    local s=$1
    shift
    # KBEMU names its socket on its first output line once it listens; the socket file is
    # there earlier, from the bind, and a connection before the listen is refused.
    "$bin/KBEMU" --socket "$s" --image "$work/old.ktb" "$@" >"$s.out" 2>/dev/null &
    pids+=($!)
    for _ in $(seq 600); do [ -s "$s.out" ] && return 0; sleep 0.05; done
    fail "KBEMU $s did not start"
}
# Bytes a keyboard sends for one read of the old table: two acknowledgements, two digits a
# byte after the magic, the end code.
upload=$((2 + 2 * ($(stat -c %s "$work/old.ktb") - 4) + 1))
# Extra variables as JSON, so that a path with spaces stays one value: NAME VALUE...
json_vars() {
    python3 -c 'import json, sys; a = sys.argv[1:]; print(json.dumps(dict(zip(a[::2], a[1::2]))))' "$@"
}

start "$work/cable.sock" --eeprom "$work/cable.eeprom" --firmware 4711
start "$work/com1.sock" --format 19200,E,8,1 --firmware 0b3f
start "$work/small.sock" --capacity 6400
start "$work/mute.sock" --silence "$upload" --firmware 1234

(cd "$work" && ansible-playbook -i localhost, -c local "$src/tests/ansible_modules.yml" \
    -e "$(json_vars work "$work" bin "$bin")" -e "ansible_python_interpreter={{ ansible_playbook_python }}" \
    -e "old_size=$(stat -c %s "$work/old.ktb")" \
    -e "old_sha256=$(sha256sum "$work/old.ktb" | cut -d' ' -f1)" >"$work/run.log" 2>&1) ||
    { fail "the module playbook"; tail -n 40 "$work/run.log"; }

# The role on a new till under --check: it would install the package file and write the
# table, and places nothing.
mkdir -p "$work/empty" "$work/pkg/DEBIAN"
printf 'Package: ktb-new\nVersion: 1.0\nArchitecture: all\nMaintainer: test <test@localhost>\nDescription: test\n' \
    >"$work/pkg/DEBIAN/control"
dpkg-deb --build "$work/pkg" "$work/ktb-new_1.0_all.deb" >/dev/null || fail "dpkg-deb"
(cd "$work" && ansible-playbook -i localhost, -c local --check --diff "$src/tests/ansible_new_till.yml" \
    -e "$(json_vars work "$work" cable "$work/cable.sock")" -e "ansible_python_interpreter={{ ansible_playbook_python }}" \
    >"$work/new.log" 2>&1) || { fail "the new till in check mode"; tail -n 40 "$work/new.log"; }
[ -e "$work/newtill" ] && fail "check mode made the new till's table directory"
[ -e /var/cache/ktb/ktb-new_1.0_all.deb ] && fail "check mode copied the package"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "ktb.keyboard modules: every check passed"
