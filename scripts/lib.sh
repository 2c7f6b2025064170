# shellcheck shell=bash
# Shared by scripts/test and scripts/demo: installs what a fresh machine lacks.

# Everything the tests need.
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
    # The tools of ansible-test sanity on the collection.
    command -v yamllint >/dev/null || need+=(yamllint)
    command -v pylint >/dev/null || need+=(pylint)
    command -v pycodestyle >/dev/null || need+=(pycodestyle)
    /usr/bin/python3 -c 'import voluptuous' 2>/dev/null || need+=(python3-voluptuous)
    # The checker's JSON and SARIF tests and its pre-commit hook test.
    [ -x /usr/bin/python3 ] || need+=(python3)
    command -v pre-commit >/dev/null || need+=(pre-commit)
    # clang with libFuzzer and the sanitizer runtimes, for the fuzz build.
    command -v clang++ >/dev/null || need+=(clang)
    have_libfuzzer || need+=(libclang-rt-dev)
    # The format check and the shell script check.
    command -v clang-format >/dev/null || need+=(clang-format)
    command -v shellcheck >/dev/null || need+=(shellcheck)
    # Man pages (written in scdoc, linted with mandoc and groff, shown with man), the Debian
    # package (dpkg-shlibdeps computes its dependencies, lintian checks it) and the completion
    # test, which loads the installed completion through bash-completion.
    command -v scdoc >/dev/null || need+=(scdoc)
    command -v mandoc >/dev/null || need+=(mandoc)
    command -v groff >/dev/null || need+=(groff-base)
    command -v man >/dev/null || need+=(man-db)
    command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
    command -v lintian >/dev/null || need+=(lintian)
    [ -f /usr/share/bash-completion/bash_completion ] || need+=(bash-completion)
    # The drawings' render test: librsvg to PNG and PDF, poppler to read the PDF back.
    command -v rsvg-convert >/dev/null || need+=(librsvg2-bin)
    command -v pdftoppm >/dev/null || need+=(poppler-utils)
    install_missing "${need[@]}"
}

# What scripts/demo needs: a compiler, cmake and curses for the editor.
ensure_demo_packages() {
    local need=()
    command -v cmake >/dev/null || need+=(cmake)
    command -v g++ >/dev/null || need+=(g++)
    [ -f /usr/include/ncursesw/curses.h ] || need+=(libncurses-dev)
    install_missing "${need[@]}"
}

# Installs the packages named, as root; anyone else is told the one command that does.
install_missing() {
    [ $# -eq 0 ] && return 0
    if [ "$(id -u)" != 0 ]; then
        echo "missing packages: $*" >&2
        echo "install them with: sudo apt-get install $*" >&2
        return 1
    fi
    echo "installing: $*"
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@" >/dev/null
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

# Fails, naming the files, when a tracked C++ file is not laid out as .clang-format says.
check_format() {
    local root=$1 files bad file
    command -v clang-format >/dev/null || { echo "format check: clang-format missing" >&2; return 1; }
    if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
        mapfile -t files < <(git -C "$root" ls-files '*.cc' '*.h')
    else
        mapfile -t files < <(cd "$root" && find . -path './build*' -prune -o \( -name '*.cc' -o -name '*.h' \) -print)
    fi
    bad=$(cd "$root" && clang-format --dry-run -Werror "${files[@]}" 2>&1 |
        sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
    if [ -n "$bad" ]; then
        echo "format check: $(echo "$bad" | wc -l) of ${#files[@]} files are not formatted; run clang-format -i on:" >&2
        while read -r file; do echo "    $file"; done <<<"$bad" >&2
        return 1
    fi
    echo "format check: ${#files[@]} files formatted"
}
