// KTBDIFF: compares two key tables, each a .KTB image or a .KTS source, and prints what
// differs key by key and level by level, plus settings and module strings.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/table_snapshot.h"
#include "platform/program_cli.h"
#include "tools/help_texts.h"
#include "tools/table_diff.h"

namespace {

constexpr const char* kUsage =
    "Usage: KTBDIFF [--quiet] A B\n"
    "  compares two key tables, each an image (.KTB) or a source (.KTS)\n"
    "  exit code 0 equal, 1 different, 2 error\n";
constexpr const char* kUsageLine = "Usage: KTBDIFF [--quiet] A B\n";
constexpr int kExitError = 2;

int run(int argc, char** argv) {
    if (const int rc = cli::long_options(
            argc, argv, {tools::help::kKtbdiff, kUsageLine, kExitError}, {"--quiet"});
        rc >= 0)
        return rc;
    bool quiet = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--quiet" || a == "-q") {
            quiet = true;
        } else if (a.starts_with("-") && a != "-") {
            std::fputs(kUsage, stderr);
            return 2;
        } else {
            files.emplace_back(a);
        }
    }
    if (files.size() != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    table::Snapshot tables[2];
    std::vector<uint8_t> images[2];
    for (int i = 0; i < 2; ++i) {
        std::string error;
        if (!tools::load_table(files[i], tables[i], images[i], error)) {
            std::fprintf(stderr, "KTBDIFF: %s\n", error.c_str());
            return 2;
        }
    }
    const std::vector<std::string> lines = tools::table_differences(tables[0], tables[1]);
    if (!quiet) {
        if (!lines.empty()) std::printf("--- %s\n+++ %s\n", files[0].c_str(), files[1].c_str());
        for (const std::string& l : lines) std::printf("%s\n", l.c_str());
        if (lines.empty() && images[0] != images[1])
            std::printf("Same table; the images differ in their layout.\n");
    }
    // "They differ" must not stand for a difference that could not be shown.
    if (!cli::stdout_written()) return kExitError;
    return lines.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    cli::start("KTBDIFF", kExitError);
    return cli::finish(run(argc, argv));
}
