// The table tools as a user runs them: ktbc --decompile and KTBDIFF on files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

using e2e::run;

std::vector<uint8_t> bytes_of(const std::string& s) {
    return {s.begin(), s.end()};
}

// Compiles `source` as <dir>/NAME.kts and returns the image path.
std::string compile(const e2e::TempDir& dir, const std::string& name, const std::string& source) {
    e2e::write_bytes(dir.file(name + ".kts"), bytes_of(source));
    const e2e::RunResult r = run("ktbc", {dir.file(name + ".kts")});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
    return dir.file(name + ".ktb");
}

constexpr const char* kTable =
    "TYPE HAZEL\nLANGUAGE GR\nINTERFACE COM:4800,E,7\nRATE 20,750,SLOW\n"
    "A01: \"Straße\"\nA02+S-C-A/K/A: \"{F1}\"\nM1H/C: \"card{CR}\"\nMSR N2,\"Fehler \\#\"\n";

TEST(Decompile, SourceCompilesBackToTheSameFile) {
    e2e::TempDir dir;
    const std::string image = compile(dir, "T", kTable);
    const e2e::RunResult d = run("ktbc", {"--decompile", image, "-o", dir.file("BACK.kts")});
    ASSERT_EQ(d.exit_code, 0) << d.err;
    EXPECT_EQ(d.out, "");
    const std::vector<uint8_t> back = e2e::read_bytes(dir.file("BACK.kts"));
    compile(dir, "BACK", std::string(back.begin(), back.end()));
    EXPECT_EQ(e2e::read_bytes(dir.file("BACK.ktb")), e2e::read_bytes(image));

    // Without -o the source goes to the standard output.
    const e2e::RunResult out = run("ktbc", {"--decompile", image});
    EXPECT_EQ(out.exit_code, 0);
    EXPECT_EQ(bytes_of(out.out), e2e::read_bytes(dir.file("BACK.kts")));
}

TEST(Decompile, RefusalsAndBadCommandLines) {
    e2e::TempDir dir;
    std::vector<uint8_t> image = e2e::read_bytes(compile(dir, "T", kTable));
    image[image.size() - 1] ^= 0x40;  // a content byte ktbc would not write after its text
    image.push_back(0x00);
    e2e::write_bytes(dir.file("ODD.ktb"), image);
    const e2e::RunResult odd =
        run("ktbc", {"--decompile", dir.file("ODD.ktb"), "-o", dir.file("ODD.kts")});
    EXPECT_EQ(odd.exit_code, 1);
    EXPECT_NE(odd.err.find("cannot be written as a source"), std::string::npos) << odd.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("ODD.kts")));

    EXPECT_EQ(run("ktbc", {"--decompile", dir.file("NONE.ktb")}).exit_code, 2);
    const e2e::RunResult usage = run("ktbc", {"--decompile", "a", "b"});
    EXPECT_EQ(usage.exit_code, 2);
    EXPECT_NE(usage.err.find("Usage: ktbc --decompile"), std::string::npos);
}

}  // namespace
