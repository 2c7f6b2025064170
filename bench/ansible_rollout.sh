#!/usr/bin/env bash
# The wall time of the ktb.keyboard roll-out playbook for a fleet of emulated tills (default
# 50, each a KBEMU of its own holding the old table), once with forks 1 and once with forks 10
# (or the forks given), every till written both times; prints one line per run.
#
#   bench/ansible_rollout.sh [BIN_DIR] [TILLS] [FORKS...]
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$here/build/bin}" && pwd) || exit 1
tills=${2:-50}
shift $(($# > 2 ? 2 : $#))
forks_list=("$@")
[ ${#forks_list[@]} -gt 0 ] || forks_list=(1 10)
command -v ansible-playbook >/dev/null || { echo "ansible-playbook missing (Debian: ansible-core)"; exit 1; }
[ -x "$bin/KBEMU" ] || { echo "no KBEMU in $bin (build first)"; exit 1; }

work=$(mktemp -d /tmp/ktb-rollout-bench-XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

cp "$here/examples/birch_us.kts" "$work/old.kts"
cp "$here/examples/cedar.kts" "$work/new.kts"
(cd "$work" && "$bin/ktbc" old.kts >/dev/null) || exit 1

# Every till anew with the old table in its keyboard.
start_fleet() {
    local n s
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    pids=()
    for n in $(seq "$tills"); do
        s=$(printf '%s/t%02d.sock' "$work" "$n")
        rm -f "$s" "$s.eeprom"
        "$bin/KBEMU" --socket "$s" --image "$work/old.ktb" --eeprom "$s.eeprom" >/dev/null 2>&1 &
        pids+=($!)
    done
    for n in $(seq "$tills"); do
        s=$(printf '%s/t%02d.sock' "$work" "$n")
        for _ in $(seq 100); do [ -S "$s" ] && break; sleep 0.05; done
    done
}

{
    echo "all:"
    echo "  vars:"
    echo "    ansible_connection: local"
    echo "    ansible_python_interpreter: \"{{ ansible_playbook_python }}\""
    echo "    ktb_install: none"
    echo "    ktb_bin_dir: $bin"
    echo "  children:"
    echo "    tills:"
    echo "      hosts:"
    for n in $(seq "$tills"); do
        printf '        till%02d: {ktb_device: %s/t%02d.sock, ktb_table_dest: %s/till%02d/till.kts}\n' \
            "$n" "$work" "$n" "$work" "$n"
    done
} >"$work/inventory.yml"

export ANSIBLE_COLLECTIONS_PATH=$here/ansible ANSIBLE_LOCAL_TEMP=$work/ansible-local \
    ANSIBLE_REMOTE_TEMP=$work/ansible-remote ANSIBLE_NOCOLOR=1 ANSIBLE_DEPRECATION_WARNINGS=0

echo "roll-out of one table to $tills tills (ktb.keyboard.rollout, one batch)"
for forks in "${forks_list[@]}"; do
    start_fleet
    rm -rf "$work"/till??
    start=$(date +%s.%N)
    ansible-playbook -i "$work/inventory.yml" -f "$forks" ktb.keyboard.rollout \
        -e "ktb_table=$work/new.kts" -e "{\"ktb_batches\": [$tills]}" >"$work/run.log" 2>&1
    rc=$?
    end=$(date +%s.%N)
    written=$(awk '/^TASK \[/ { t = /Put the table into the keyboard/ }
                   t && /^changed: \[/ { n++ } END { print n + 0 }' "$work/run.log")
    awk -v f="$forks" -v s="$start" -v e="$end" -v rc="$rc" -v w="$written" -v t="$tills" \
        'BEGIN { printf "forks %3d: %7.1f s wall, %5.2f s a till, %d of %d keyboards written, exit %d\n",
                 f, e - s, (e - s) / t, w, t, rc }'
done
