// ktbc: compiles a .KTS key-table source into a .KTB image; with --decompile writes the source
// of an image, with --check checks sources, with --strict compiles without an image after
// errors.
#include <cstdio>
#include <string_view>

#include "compiler/check_main.h"
#include "compiler/decompile_main.h"
#include "compiler/driver.h"
#include "keytext/text_to_content.h"
#include "platform/program_cli.h"

namespace {

constexpr const char* kHelp =
    "Usage: ktbc <filename[.kts]>\n"
    "       ktbc --strict <filename[.kts]>\n"
    "       ktbc --decompile IMAGE [-o SOURCE] [--same-table]\n"
    "       ktbc --check [--werror] [--format=text|json|sarif] [--disable RULE]... FILE...\n"
    "       ktbc --list-rules\n"
    "  compiles a key-table source into an image (.ktb beside it; with --strict none after an\n"
    "  error), writes the source of an image, to SOURCE or the standard output, or checks\n"
    "  sources and reports FILE:LINE:COLUMN: error|warning: message [rule]\n"
    "  --help     this help\n"
    "  --version  the version\n";
constexpr std::string_view kUsageLine = "Usage: ktbc <filename[.kts]>\n";

// A mode chosen by the first argument: its runner gets the whole command line and returns the
// exit code; `failure` is the exit code when its standard output could not be written.
struct Mode {
    std::string_view option;
    int (*run)(int argc, char** argv);
    int failure;
};

ktbc::Converter converter() {
    ktbc::Converter convert;
    convert.scan_codes = ASCII_to_Scancode;
    convert.characters = ASCII_String_to_BIN;
    return convert;
}

int decompile(int argc, char** argv) {
    return ktbc::run_decompile(argc, argv, stdout, stderr);
}

int check(int argc, char** argv) {
    return ktbc::run_check(argc, argv, stdout, stderr, converter());
}

int strict(int argc, char** argv) {
    // As the compiler: a "--" word after the mode is an option it does not know.
    if (const int rc = cli::long_options(argc - 1, argv + 1, {kHelp, kUsageLine, 1}); rc >= 0)
        return rc;
    return ktbc::run_strict(argc, argv, stdout, stderr, converter());
}

int list_rules(int, char**) {
    return ktbc::run_list_rules(stdout);
}

constexpr Mode kModes[] = {
    {"--decompile", decompile, 2},
    {"--check", check, 2},
    {"--strict", strict, 1},
    {"--list-rules", list_rules, 2},
};

int compile(int argc, char** argv) {
    // The compiler takes one file name: a "--" word anywhere is an option it does not know.
    if (const int rc = cli::long_options(argc, argv, {kHelp, kUsageLine, 1}); rc >= 0) return rc;
    return ktbc::run_ktbc(argc, argv, stdout, stderr, converter());
}

int run(int argc, char** argv) {
    const std::string_view first = argc >= 2 ? argv[1] : "";
    for (const Mode& m : kModes) {
        if (first == m.option) {
            cli::set_failure_code(m.failure);
            return m.run(argc, argv);
        }
    }
    return compile(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    cli::start("ktbc", 1);
    return cli::finish(run(argc, argv));
}
