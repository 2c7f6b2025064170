#!/usr/bin/env bash
# Every file a program writes goes through platform/file_writer.cc. This check lists the calls
# that open, create or rename files for writing in the programs' sources (tests, benchmarks
# and fuzz targets aside) and fails on any outside the policy module and the few places below
# that open devices, pipes and lock files, which are no outputs.
set -uo pipefail
src=${KTB_SRC:?KTB_SRC not set}
cd "$src" || exit 1

pattern='\brename(at2?)?\(|\bfopen(_dos)?\([^)]*"[^"]*[wa+][^"]*"|\bfdopen\([^)]*"[^"]*[wa+]|O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND|ofstream|std::fstream|\bcreat\(|mkstemp|posix_openpt|\blink(at)?\('
# file:what is allowed there (an extended regular expression on the line).
allowed=(
    'platform/file_writer.cc:.'                          # the policy itself
    'platform/line.cc:::open\(path.c_str\(\), O_RDWR'    # the keyboard line, a device
    'platform/line_lock.cc:O_CREAT'                      # the lock beside a socket, no data
    'emulator/server.cc:posix_openpt|::open\(path.c_str\(\), O_RDWR'  # KBEMU's pty
    'platform/printer.cc:fdopen\(fd, "a"\)|fdopen\(fds\[1\], "w"\)'   # the policy's descriptor, a pipe
    '.*:"/dev/null"'                                        # discarded output
)

mapfile -t files < <( (git ls-files '*.cc' '*.h' 2>/dev/null || find . -name '*.cc' -o -name '*.h') |
    sed 's|^\./||' | grep -v -E '(_test\.cc|_fuzzer\.cc|^tests/|^bench/|^fuzz/|test_support|^build)')
hits=$(grep -n -E "$pattern" "${files[@]}")
bad=""
while IFS= read -r hit; do
    [ -n "$hit" ] || continue
    file=${hit%%:*}
    text=${hit#*:*:}
    ok=0
    for rule in "${allowed[@]}"; do
        where=${rule%%:*}
        what=${rule#*:}
        if [[ $file =~ ^${where}$ ]] && grep -q -E -- "$what" <<<"$text"; then ok=1; break; fi
    done
    [ $ok = 1 ] || bad+="$hit"$'\n'
done <<<"$hits"
if [ -n "$bad" ]; then
    echo "files written outside platform/file_writer.cc (use platform::FileWriter):"
    printf '%s' "$bad"
    exit 1
fi
echo "every output goes through the file policy"
