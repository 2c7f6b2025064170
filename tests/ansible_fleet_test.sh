#!/usr/bin/env bash
# The roll-out playbook of the ktb.keyboard collection against a fleet of emulated tills on this
# machine, each a KBEMU of its own, some of them faulty. --check --diff on the fresh tills
# predicts the roll-out and places or writes nothing; then the faulty tills fail and say which
# table they hold, the others get the new table; a second run changes nothing; the repaired
# tills are changed by a third; --check --diff reports exactly the tills that differ and writes
# nothing; one key changed shows in every keyboard's diff, a table given by a relative path,
# and rolled out with its contents hidden, its secret nowhere in the -vvv output; a batch with
# a failure stops the roll-out before the later batches. Every till's keyboard has a firmware
# number of its own, which the results return.
# Needs KTB_BIN (the programs) and KTB_SRC (the source tree); KTB_FLEET_FORKS sets the forks.
set -uo pipefail

bin=${KTB_BIN:?KTB_BIN names the programs}
src=${KTB_SRC:?KTB_SRC names the source tree}
forks=${KTB_FLEET_FORKS:-16}
tills=50
command -v ansible-playbook >/dev/null || { echo "ansible-playbook missing (Debian: ansible-core)"; exit 1; }
py=$(command -v /usr/bin/python3 || command -v python3)

work=$(mktemp -d /tmp/ktb-fleet-XXXXXX)
declare -A emu_pid=()
failures=0

cleanup() {
    for pid in "${emu_pid[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${emu_pid[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
name() { printf 'till%02d' "$1"; }
sock() { printf '%s/t%02d.sock' "$work" "$1"; }
eeprom() { printf '%s/t%02d.eeprom' "$work" "$1"; }
firmware() { printf '10%02d' "$1"; }

# Starts till N's keyboard with the fault options given; it keeps its EEPROM in its file,
# starts from the old table while it has none and answers the identification with 10NN.
start_till() {
    local n=$1 s
    shift
    s=$(sock "$n")
    rm -f "$s" "$s.out"
    "$bin/KBEMU" --socket "$s" --image "$work/OLD.KTB" --eeprom "$(eeprom "$n")" \
        --firmware "$(firmware "$n")" "$@" >"$s.out" 2>/dev/null &
    emu_pid[$n]=$!
    # It names the socket on its first output line once it listens (the file is there from
    # the bind, before connections are taken).
    for _ in $(seq 600); do [ -s "$s.out" ] && return 0; sleep 0.05; done
    fail "$(name "$n"): KBEMU did not start"
}

stop_till() {
    local pid=${emu_pid[$1]:-}
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    unset "emu_pid[$1]"
}

# A socket nobody listens on: the till whose keyboard is gone.
dead_till() {
    stop_till "$1"
    rm -f "$(sock "$1")"
    "$py" -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$(sock "$1")"
}

# The tables: the old one in every keyboard, the new one to roll out, another for three tills.
mkdir -p "$work/tables" "$work/read"
cp "$src/examples/birch_us.kts" "$work/tables/old.kts"
cp "$src/examples/cedar.kts" "$work/tables/new.kts"
cp "$src/examples/hazel.kts" "$work/tables/other.kts"
# The new table with one key changed to type a secret.
secret=PIN-8642-SECRET
sed "s/^A03: .*/A03: \"$secret{Return}\"/" "$src/examples/cedar.kts" >"$work/tables/pin.kts"
grep -q "$secret" "$work/tables/pin.kts" || { echo "no key changed in pin.kts"; exit 1; }
for t in old new other; do
    (cd "$work/tables" && "$bin/ktbc" "$t.kts" >/dev/null) || { echo "ktbc $t failed"; exit 1; }
done
cp "$work/tables/old.ktb" "$work/OLD.KTB"
cp "$work/tables/new.ktb" "$work/NEW.KTB"
cp "$work/tables/other.ktb" "$work/OTHER.KTB"

# Bytes a keyboard sends for one read of the old table: two acknowledgements, two digits a
# byte after the magic, the end code; for the identification: ten acknowledgements, six
# digits, the acknowledgement of the close byte.
old_size=$(stat -c %s "$work/OLD.KTB")
upload=$((2 + 2 * (old_size - 4) + 1))
ident=17

# The faulty tills and their faults. Dead: no keyboard answers (3 no socket at all, 4 nobody
# listening). Silent from the start: the first read fails. Silent after one read and the
# identification: the module reads, the safe write cannot. Resend storms during the download:
# the write is not taken, or the backup is written back. Silent during the download (after the
# module's read, the identification and the safe write's two reads): the table is unknown.
declare -A faults=(
    [7]="--silence 60" [8]="--silence 60"
    [11]="--silence $((upload + ident + 20))" [12]="--silence $((upload + ident + 20))"
    [15]="--resend 300,6" [16]="--resend 300,6" [19]="--resend 300,20"
    [22]="--silence $((3 * upload + ident + 100))"
)
dead=(3 4)
declare -A expect_state=([3]=untouched [4]=untouched [7]=old [8]=old [11]=old [12]=old [15]=old [16]=old
    [19]=old [22]=unknown)
faulty() { [ -n "${expect_state[$1]:-}" ]; }
# The tills whose table cannot be read: their keyboards are not asked for the firmware.
unread() { case $1 in 3 | 4 | 7 | 8) return 0 ;; esac; return 1; }
# A run's firmware number of every till, none where its table could not be read.
check_firmware() {
    local run=$1 n want
    for n in $(seq "$tills"); do
        want=$(firmware "$n")
        if [ "$run" = run1 ] && unread "$n"; then want=; fi
        [ "$(result "$run" "$(name "$n")" firmware)" = "$want" ] ||
            fail "$run: $(name "$n") firmware '$(result "$run" "$(name "$n")" firmware)', not '$want'"
    done
}

start_faulty() {
    local n
    for n in "${!faults[@]}"; do
        stop_till "$n"
        # shellcheck disable=SC2086 # the fault options are words
        start_till "$n" ${faults[$n]}
    done
    for n in "${dead[@]}"; do dead_till "$n"; done
}

inventory=$work/inventory.yml
{
    echo "all:"
    echo "  vars:"
    echo "    ansible_connection: local"
    echo "    ansible_python_interpreter: \"{{ ansible_playbook_python }}\""
    echo "    ktb_install: none"
    echo "    ktb_bin_dir: \"$bin\""
    # The table belongs to whoever runs the test: only root may give it to root.
    echo "    ktb_table_owner: $(id -un)"
    echo "    ktb_table_group: $(id -gn)"
    echo "  children:"
    echo "    tills:"
    echo "      hosts:"
    for n in $(seq "$tills"); do
        echo "        $(name "$n"): {ktb_device: $(sock "$n"), ktb_table_dest: $work/$(name "$n")/till.kts}"
    done
} >"$inventory"

for n in $(seq "$tills"); do start_till "$n"; done

export ANSIBLE_COLLECTIONS_PATH=$src/ansible ANSIBLE_LOCAL_TEMP=$work/ansible-local \
    ANSIBLE_REMOTE_TEMP=$work/ansible-remote ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0 \
    ANSIBLE_CALLBACKS_ENABLED=tree ANSIBLE_DEPRECATION_WARNINGS=0

# Runs the roll-out playbook as RUN: its output in $work/RUN.log, the last result of every host
# in $work/RUN.tree/HOST; returns ansible-playbook's exit code.
roll_out() {
    local run=$1 start
    shift
    start=$(date +%s)
    ANSIBLE_CALLBACK_TREE_DIR=$work/$run.tree ansible-playbook -i "$inventory" -f "$forks" \
        ktb.keyboard.rollout "$@" >"$work/$run.log" 2>&1
    local rc=$?
    echo "$run: exit $rc in $(($(date +%s) - start)) s"
    return $rc
}
everything=(-e '{"ktb_batches": [50], "ktb_max_fail_percentage": 100}')

# A field of a host's line in the play recap (ok, changed, failed, ...); empty without one.
recap() {
    sed -n "s/^$2 *: .*[^a-z]$3=\([0-9]*\).*/\1/p" "$work/$1.log" | tail -1
}
# A key of a host's last result.
result() {
    "$py" -c 'import json, sys; v = json.load(open(sys.argv[1])).get(sys.argv[2]); print("" if v is None else v)' \
        "$work/$1.tree/$2" "$3" 2>/dev/null
}

# Reads every till given with KTBREAD, in parallel, into $work/read/TNN.KTB.
read_tills() {
    local n pids=()
    for n in "$@"; do
        (cd "$work/read" && rm -f "$(printf 'T%02d.KTB' "$n")" &&
            KTBKBD=$(sock "$n") "$bin/KTBREAD" "$(printf 'T%02d' "$n")" >/dev/null 2>&1) &
        pids+=($!)
    done
    for n in "${pids[@]}"; do wait "$n"; done
}
holds() { cmp -s "$work/read/$(printf 'T%02d.KTB' "$1")" "$work/$2"; }
show_log() { echo "--- $1.log (last lines)"; tail -n 30 "$work/$1.log"; }

# The EEPROM files and every file of the tills' table directories, with their digests.
till_files() { (cd "$work" && find t*.eeprom till?? -type f -print0 2>/dev/null | sort -z | xargs -0r sha256sum); }
# Every host of a run with failed=0 and its last result changed=WANT.
all_changed() {
    local run=$1 want=$2 n h
    for n in $(seq "$tills"); do
        h=$(name "$n")
        { [ "$(recap "$run" "$h" failed)" = 0 ] && [ "$(result "$run" "$h" changed)" = "$want" ]; } ||
            fail "$run: $h failed or changed '$(result "$run" "$h" changed)', not $want"
    done
}

# KTBDIFF's line for KEY in the keyboard diffs of a run's log (not in the placed file's).
keyboard_diff_lines() {
    awk -v want="$2" '/^--- before: / { kb = /^--- before: keyboard \(/ }
        /^(changed|ok|fatal|skipping): \[/ { kb = 0 }
        kb && $0 == want { n++ } END { print n + 0 }' "$work/$1.log"
}
same_files() {
    local now
    now=$(till_files)
    [ "$now" = "$1" ] || { fail "$2: a file or an EEPROM changed"; diff <(echo "$1") <(echo "$now") | head -5; }
}

# 0: the fresh tills (no table placed, the old table in every keyboard) under --check --diff:
# every till would be changed, none fails, and nothing is placed or written. A KBEMU makes its
# EEPROM file at the first exchange: every keyboard is read first.
mapfile -t every < <(seq "$tills")
read_tills "${every[@]}"
for n in "${every[@]}"; do holds "$n" OLD.KTB || fail "fresh: $(name "$n") lacks the old table"; done
files_before=$(till_files)
roll_out fresh --check --diff -e ktb_table="$work/tables/new.kts" "${everything[@]}"
all_changed fresh True
[ "$(grep -c '^--- before: keyboard (' "$work/fresh.log")" = "$tills" ] || fail "fresh: not a diff for every till"
same_files "$files_before" fresh
ls -d "$work"/till?? >/dev/null 2>&1 && fail "fresh: a table directory was made"
start_faulty

# 1: the roll-out. Faulty tills fail and say which table they hold; the others are changed.
roll_out run1 -e ktb_table="$work/tables/new.kts" "${everything[@]}"
for n in $(seq "$tills"); do
    h=$(name "$n")
    state=$(result run1 "$h" state)
    if faulty "$n"; then
        [ "$(recap run1 "$h" failed)" = 1 ] || fail "run 1: $h should fail"
        [ "$state" = "${expect_state[$n]}" ] || fail "run 1: $h state '$state', not ${expect_state[$n]}"
        changed=False
        if [ "$state" = unknown ]; then changed=True; fi
        [ "$(result run1 "$h" changed)" = $changed ] || fail "run 1: $h changed should be $changed"
        msg=$(result run1 "$h" msg)
        case "${expect_state[$n]}:$msg" in
            "old:"*"holds its old table"*) ;;
            "untouched:cannot open $(sock "$n"): "*"nothing was sent"*) ;;
            "unknown:"*"unknown"*"old table is in"*) ;;
            *) fail "run 1: $h says '$msg'" ;;
        esac
    else
        { [ "$(recap run1 "$h" failed)" = 0 ] && [ "$(result run1 "$h" changed)" = True ] &&
            [ "$state" = new ]; } || fail "run 1: $h should be changed (state '$state')"
    fi
done
check_firmware run1
cmp -s "$work/till01/backup/till01.bak" "$work/OLD.KTB" || fail "run 1: till01's backup does not hold the old table"
cmp -s "$work/till22/backup/till22.bak" "$work/OLD.KTB" ||
    fail "run 1: the unknown till's backup does not hold the old table"

# What the keyboards hold now, the faulty ones asked without their faults.
for n in "${!faults[@]}"; do stop_till "$n"; start_till "$n"; done
good=()
for n in $(seq "$tills"); do faulty "$n" || good+=("$n"); done
read_tills "${good[@]}" "${!faults[@]}"
for n in "${good[@]}"; do holds "$n" NEW.KTB || fail "after run 1: $(name "$n") lacks the new table"; done
for n in "${!faults[@]}"; do
    if [ "${expect_state[$n]}" = old ]; then
        holds "$n" OLD.KTB || fail "after run 1: $(name "$n") should hold the old table"
    else
        holds "$n" OLD.KTB || holds "$n" NEW.KTB || fail "after run 1: $(name "$n") holds neither table"
    fi
done

# 2: the same roll-out again, with the same faults: nothing changes.
start_faulty
roll_out run2 -e ktb_table="$work/tables/new.kts" "${everything[@]}"
changed=$(sed -n 's/^till[0-9]* *: .*changed=\([0-9]*\).*/\1/p' "$work/run2.log" |
    awk '{ n += $1 } END { print n + 0 }')
[ "$changed" = 0 ] || { fail "run 2: $changed tasks changed"; show_log run2; }
for n in "${good[@]}"; do
    [ "$(recap run2 "$(name "$n")" failed)" = 0 ] || fail "run 2: $(name "$n") failed"
done

# 3: the faults mended, the roll-out changes exactly the tills that failed.
for n in "${!faults[@]}" "${dead[@]}"; do stop_till "$n"; start_till "$n"; done
roll_out run3 -e ktb_table="$work/tables/new.kts" "${everything[@]}"
for n in $(seq "$tills"); do
    h=$(name "$n")
    want=False
    if faulty "$n"; then want=True; fi
    { [ "$(recap run3 "$h" failed)" = 0 ] && [ "$(result run3 "$h" changed)" = $want ]; } ||
        fail "run 3: $h changed '$(result run3 "$h" changed)', expected $want"
done

# 4: three tills hold another table; --check --diff reports exactly those with their key
# differences and writes nothing.
three=(5 25 45)
for n in "${three[@]}"; do
    (cd "$work" && KTBKBD=$(sock "$n") "$bin/KTBCOPY" OTHER.KTB >/dev/null) || fail "KTBCOPY $(name "$n")"
done
sums_before=$(cd "$work" && sha256sum t*.eeprom)
[ "$(echo "$sums_before" | wc -l)" = "$tills" ] || fail "not every till has its EEPROM file"
roll_out check --check --diff -e ktb_table="$work/tables/new.kts" "${everything[@]}"
for n in $(seq "$tills"); do
    h=$(name "$n")
    want=False
    case " ${three[*]} " in *" $n "*) want=True ;; esac
    { [ "$(recap check "$h" failed)" = 0 ] && [ "$(result check "$h" changed)" = $want ]; } ||
        fail "check: $h changed '$(result check "$h" changed)', expected $want"
done
check_firmware check
[ "$(grep -c '^--- before: keyboard (' "$work/check.log")" = 3 ] || fail "check: not three diffs"
for n in "${three[@]}"; do
    grep -qF -- "--- before: keyboard ($(sock "$n"))" "$work/check.log" || fail "check: no diff for $(name "$n")"
done
# Each of KTBDIFF's lines from the other table to the new one, split into its two sides,
# shows up once for each of the three tills.
mapfile -t lines < <("$bin/KTBDIFF" "$work/OTHER.KTB" "$work/NEW.KTB" | sed 1,2d)
[ "${#lines[@]}" -gt 3 ] || fail "KTBDIFF finds too few differences"
for line in "${lines[@]:0:4}"; do
    key=${line%%: *}
    rest=${line#*: }
    case "$rest" in
        "added "*) pattern="+$key: ${rest#added }" ;;
        "removed "*) pattern="-$key: ${rest#removed }" ;;
        *) pattern="+$key: ${rest##* -> }" ;;
    esac
    [ "$(grep -cxF -- "$pattern" "$work/check.log")" = 3 ] || fail "check: '$pattern' not three times"
done
sums_after=$(cd "$work" && sha256sum t*.eeprom)
[ "$sums_before" = "$sums_after" ] || fail "check: an EEPROM file changed"
read_tills "${three[@]}"
for n in "${three[@]}"; do holds "$n" OTHER.KTB || fail "check: $(name "$n") lost its table"; done

# 5: one key changed. --check --diff with the table's path relative to the inventory's
# directory: every till would be changed, the key in each keyboard's diff, nothing written.
files_before=$(till_files)
(cd / && roll_out key --check --diff -e ktb_table=tables/pin.kts "${everything[@]}")
all_changed key True
[ "$(keyboard_diff_lines key "+A03: \"$secret{Return}\"")" = "$tills" ] ||
    fail "key: the changed key is not in every keyboard's diff"
same_files "$files_before" key
# The real run, relative to the directory it is started in, with the contents hidden at -vvv:
# every keyboard gets the table, and its secret appears nowhere.
(cd "$work/tables" && roll_out hidden -vvv --diff -e ktb_table=pin.kts -e ktb_hide_contents=true \
    "${everything[@]}")
all_changed hidden True
grep -q "A03: changed (contents hidden)" "$work/hidden.log" || fail "hidden: the key's change is not reported"
if grep -q "$secret" "$work/hidden.log"; then
    fail "hidden: the secret is in the output"
    grep -n "$secret" "$work/hidden.log" | head -5
fi
(cd "$work/tables" && "$bin/ktbc" pin.kts >/dev/null && cp pin.ktb "$work/PIN.KTB") || fail "ktbc pin.kts"
read_tills "${every[@]}"
for n in "${every[@]}"; do holds "$n" PIN.KTB || fail "hidden: $(name "$n") lacks the table"; done
cmp -s "$work/till05/backup/till05.1.bak" "$work/OTHER.KTB" ||
    fail "hidden: till05's second backup does not hold the table it had"
cmp -s "$work/till05/backup/till05.bak" "$work/OLD.KTB" || fail "hidden: till05's first backup was overwritten"

# 6: rolling the old table back in the example's batches (1, 10 %, 25 %) with no failure
# allowed: till 2 fails in the second batch, so that batch is the last.
stop_till 2
start_till 2 --silence 60
sums_before=$(cd "$work" && sha256sum t*.eeprom | sed -n '7,$p')
roll_out stop -e ktb_table="$work/tables/old.kts" && fail "stop: the roll-out should fail"
[ "$(recap stop till02 failed)" = 1 ] || fail "stop: till02 should fail"
for n in 1 3 4 5 6; do
    [ "$(result stop "$(name "$n")" state)" = new ] || fail "stop: $(name "$n") should hold the old table again"
done
grep -q '^till07 ' "$work/stop.log" && fail "stop: the third batch ran"
sums_after=$(cd "$work" && sha256sum t*.eeprom | sed -n '7,$p')
[ "$sums_before" = "$sums_after" ] || fail "stop: a till of a later batch was written"

if [ "$failures" -ne 0 ]; then
    for run in run1 run3 check stop; do [ -f "$work/$run.log" ] && show_log "$run"; done
    echo "$failures failure(s)"
    exit 1
fi
echo "fleet of $tills tills: every check passed"
