// ktbc: compiles a .KTS key-table source into a .KTB image; with --decompile writes the source
// of an image.
#include <cstdio>
#include <string_view>

#include "compiler/decompile_main.h"
#include "compiler/driver.h"
#include "keytext/text_to_content.h"
#include "platform/program_cli.h"

namespace {

constexpr const char* kHelp =
    "Usage: ktbc <filename[.kts]>\n"
    "       ktbc --decompile IMAGE [-o SOURCE] [--same-table]\n"
    "  compiles a key-table source into an image (.ktb beside it), or writes the source of an\n"
    "  image, to SOURCE or the standard output\n"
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

int decompile(int argc, char** argv) {
    return ktbc::run_decompile(argc, argv, stdout, stderr);
}

constexpr Mode kModes[] = {
    {"--decompile", decompile, 2},
};

int compile(int argc, char** argv) {
    // The compiler takes one file name: a "--" word anywhere is an option it does not know.
    if (const int rc = cli::long_options(argc, argv, {kHelp, kUsageLine, 1}); rc >= 0) return rc;
    ktbc::Converter convert;
    convert.scan_codes = ASCII_to_Scancode;
    convert.characters = ASCII_String_to_BIN;
    return ktbc::run_ktbc(argc, argv, stdout, stderr, convert);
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
