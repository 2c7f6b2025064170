# shellcheck shell=bash
# Shared by scripts/test and scripts/demo: installs what a fresh machine lacks.
ensure_packages() {
    local need=()
    command -v cmake >/dev/null || need+=(cmake)
    command -v g++ >/dev/null || need+=(g++)
    command -v tmux >/dev/null || need+=(tmux)
    [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
    [ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
    [ -f /usr/include/ncursesw/curses.h ] || need+=(libncurses-dev)
    [ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
    # ansible-playbook and ansible-doc, for the collection's tests.
    command -v ansible-playbook >/dev/null || need+=(ansible-core)
    # The checker's JSON and SARIF tests and its pre-commit hook test.
    [ -x /usr/bin/python3 ] || need+=(python3)
    command -v pre-commit >/dev/null || need+=(pre-commit)
    # clang with libFuzzer and the sanitizer runtimes, for the fuzz build.
    command -v clang++ >/dev/null || need+=(clang)
    have_libfuzzer || need+=(libclang-rt-dev)
    [ ${#need[@]} -eq 0 ] && return 0
    if [ "$(id -u)" != 0 ]; then
        echo "missing packages: ${need[*]} (install them, or run as root)" >&2
        return 1
    fi
    echo "installing: ${need[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
}

# True when clang++ can link libFuzzer.
have_libfuzzer() {
    command -v clang++ >/dev/null &&
        ls "$(clang++ -print-runtime-dir 2>/dev/null)"/libclang_rt.fuzzer-*.a >/dev/null 2>&1
}

# Fails with a message when the fuzz build cannot be made here.
ensure_clang() {
    have_libfuzzer && return 0
    echo "clang++ with libFuzzer is missing (Debian: clang libclang-rt-dev)" >&2
    return 1
}
