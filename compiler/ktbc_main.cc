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

using namespace keytext;

namespace {

constexpr const char* kHelp =
    "Usage: ktbc SOURCE\n"
    "       ktbc --strict SOURCE\n"
    "       ktbc --decompile IMAGE [-o SOURCE] [--same-table]\n"
    "       ktbc --check [--werror] [--format=text|json|sarif] [--disable RULE]...\n"
    "                    [--max-diagnostics N] FILE...\n"
    "       ktbc --list-rules\n"
    "       (each also with --encoding cp437|utf-8)\n"
    "Compiles a key-table source (.kts added when it has no extension) into an image, the\n"
    "same name with .ktb beside it. Errors are reported by line and the image is written\n"
    "all the same; the exit status is 1 only when no image could be made.\n"
    "\n"
    "Options:\n"
    "  --strict        no image after an error, and exit status 1\n"
    "  --decompile     write the source of IMAGE to SOURCE (none: the standard output);\n"
    "                  --same-table: the same table in the compiler's layout when the\n"
    "                  image's own layout cannot be written as a source\n"
    "  --check         check sources without writing images, reporting\n"
    "                  FILE:LINE:COLUMN: error|warning: message [rule]; --werror fails on\n"
    "                  warnings too, --disable RULE silences a rule, --max-diagnostics N\n"
    "                  shows at most N per file (1000; 0: all) and counts the rest\n"
    "  --list-rules    the rules --check knows\n"
    "  --encoding E    read sources as cp437 or utf-8 (else UTF-8 when they are valid UTF-8\n"
    "                  with a character beyond ASCII, or begin with its byte order mark);\n"
    "                  --decompile writes UTF-8 with utf-8\n"
    "  --help          this help;  --version  the version\n"
    "\n"
    "Examples:\n"
    "  ktbc till.kts\n"
    "  ktbc --decompile till.ktb -o till.kts\n"
    "  ktbc --check --werror tables/*.kts\n"
    "\n"
    "See man ktbc for the compiler and man kts for the language.\n";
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
    convert.scan_codes = text_to_scan_codes;
    convert.characters = ascii_string_to_bin;
    return convert;
}

// --encoding cp437|utf-8 anywhere on the command line: how sources are read (and the
// decompiler writes them); taken out before a mode sees its arguments.
ktbc::Encoding encoding = ktbc::Encoding::kAuto;

// Takes the --encoding option out of argv; false, after a message, for a value it lacks.
bool take_encoding(int& argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        std::string_view value;
        if (a == "--encoding" && i + 1 < argc) {
            value = argv[++i];
        } else if (a.starts_with("--encoding=")) {
            value = a.substr(11);
        } else {
            argv[kept++] = argv[i];
            continue;
        }
        if (value == "cp437") {
            encoding = ktbc::Encoding::kCp437;
        } else if (value == "utf-8" || value == "utf8") {
            encoding = ktbc::Encoding::kUtf8;
        } else {
            std::fprintf(stderr, "ktbc: unknown encoding '%.*s' (cp437 or utf-8)\n",
                         static_cast<int>(value.size()), value.data());
            return false;
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return true;
}

int decompile(int argc, char** argv) {
    return ktbc::run_decompile(argc, argv, stdout, stderr, encoding == ktbc::Encoding::kUtf8);
}

int check(int argc, char** argv) {
    return ktbc::run_check(argc, argv, stdout, stderr, converter(), encoding);
}

int strict(int argc, char** argv) {
    // As the compiler: a "--" word after the mode is an option it does not know.
    if (const int rc = cli::long_options(argc - 1, argv + 1, {kHelp, kUsageLine, 1}); rc >= 0)
        return rc;
    return ktbc::run_strict(argc, argv, stdout, stderr, converter(), encoding);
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
    return ktbc::run_ktbc(argc, argv, stdout, stderr, converter(), false, encoding);
}

int run(int argc, char** argv) {
    if (!take_encoding(argc, argv)) return 2;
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
