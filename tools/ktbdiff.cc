// KTBDIFF: compares two key tables, each a .KTB image or a .KTS source, and prints what
// differs key by key and level by level, plus settings and module strings.
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/table_snapshot.h"
#include "platform/cp437.h"
#include "platform/file_writer.h"
#include "platform/program_cli.h"
#include "svg/keyboard_svg.h"
#include "tools/help_texts.h"
#include "tools/table_diff.h"
#include "tools/table_file.h"

namespace {

constexpr const char* kUsage =
    "Usage: KTBDIFF [--quiet] A B | KTBDIFF --svg A B [OUT.SVG]\n"
    "  compares two key tables, each an image (.KTB) or a source (.KTS)\n"
    "  exit code 0 equal, 1 different, 2 error\n";
constexpr const char* kUsageLine = "Usage: KTBDIFF [--quiet] A B | KTBDIFF --svg A B [OUT.SVG]\n";
constexpr int kExitError = 2;

// The picture of the differences of tables `a` and `b` to `out`, standard output when it is
// "-" or empty; it never replaces either table.
bool write_picture(const std::string& out, const std::string& svg, const std::string& a,
                   const std::string& b) {
    if (out.empty() || out == "-") {
        cli::write_out(svg);
        return cli::stdout_written();  // a lost picture is reported, with the reason
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(svg.data());
    int err = platform::same_file(out, a) ? platform::kSameFile : 0;
    if (err == 0) err = platform::write_file_atomic(out, std::span(bytes, svg.size()), b);
    if (err != 0) {
        std::fprintf(stderr, "KTBDIFF: %s: %s\n", out.c_str(), platform::error_text(err).c_str());
        return false;
    }
    return true;
}

int run(int argc, char** argv) {
    if (const int rc = cli::long_options(
            argc, argv, {tools::help::kKtbdiff, kUsageLine, kExitError}, {"--quiet", "--svg"});
        rc >= 0)
        return rc;
    bool quiet = false, picture = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--quiet" || a == "-q") {
            quiet = true;
        } else if (a == "--svg") {
            picture = true;
        } else if (a.starts_with("-") && a != "-") {
            std::fputs(kUsage, stderr);
            return 2;
        } else {
            files.emplace_back(a);
        }
    }
    std::string out;
    if (picture && files.size() == 3) {
        out = files.back();
        files.pop_back();
    }
    if (files.size() != 2 || (picture && quiet)) {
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
    if (picture) {
        std::vector<svg::Change> changes;
        for (tools::Difference& d : tools::differences(tables[0], tables[1]))
            changes.push_back({d.key, std::move(d.text)});
        const std::string drawing =
            svg::difference_svg(tables[0], tables[1], files[0], files[1], changes);
        if (!write_picture(out, drawing, files[0], files[1]) || !cli::stdout_written())
            return kExitError;
        return changes.empty() ? 0 : 1;
    }
    const std::vector<std::string> lines = tools::table_differences(tables[0], tables[1]);
    if (!quiet) {
        if (!lines.empty()) std::printf("--- %s\n+++ %s\n", files[0].c_str(), files[1].c_str());
        for (const std::string& l : lines) std::printf("%s\n", platform::for_people(l).c_str());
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
