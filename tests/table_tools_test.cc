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
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void.
    // After a failed compile the path is still returned, so the caller goes on and may fail again
    // on the image.
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
    return dir.file(name + ".ktb");
}

// Sets the type, language, interface and rate, and has a plain key, a key with levels and
// attributes, a module string and an MSR string with an escaped #, so the round trip has to carry
// each of these forms.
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
    // A refusal must not leave an empty or partial source behind under the -o name.
    EXPECT_FALSE(std::filesystem::exists(dir.file("ODD.kts")));

    EXPECT_EQ(run("ktbc", {"--decompile", dir.file("NONE.ktb")}).exit_code, 2);
    const e2e::RunResult usage = run("ktbc", {"--decompile", "a", "b"});
    EXPECT_EQ(usage.exit_code, 2);
    EXPECT_NE(usage.err.find("Usage: ktbc --decompile"), std::string::npos);
}

}  // namespace

namespace {

// Ends with a line end, so a case can append whole statements to it.
constexpr const char* kBase =
    "TYPE BIRCH\nRATE 10,500,DEFAULT\nA01: \"a\"\nA02/S: \"{ENTER}\"\nM1H: \"{F2}\"\n";

// Changes the first occurrence in its own copy of the text. `from` must occur: otherwise find
// gives npos and replace throws std::out_of_range, so a pattern that no longer matches kBase fails
// the test instead of comparing equal tables.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    s.replace(s.find(from), from.size(), to);
    return s;
}

TEST(Ktbdiff, PairsOfTables) {
    struct Pair {
        const char* what;
        std::string b;  // the second table's source; the first is kBase
        int exit_code;
        std::string lines;
    };
    const std::string base = kBase;
    // `lines` is the output after the two header lines. With "A01:" turned into "A01/P:" the text
    // "a" stays, so the expected line names just the attributes: none -> /P. LANGUAGE GR changes
    // the lock mode along with the language, and both show in one line.
    const Pair pairs[] = {
        {"same", base, 0, ""},
        {"one key changed", replaced(base, "\"a\"", "\"b\""), 1, "A01: \"a\" -> \"b\"\n"},
        {"a level added", base + "A01+S-C-A/K/A: \"A\"\n", 1, "A01+S-C-A: added \"A\" /K/A\n"},
        {"a level removed", replaced(base, "A02/S: \"{ENTER}\"\n", ""), 1,
         "A02+K: removed \"{Enter}\" /K/A/M/R\n"},
        {"attributes changed", replaced(base, "A01:", "A01/P:"), 1, "A01: none -> /P\n"},
        {"the LED and lock levels, characters", base + "A03+L+SL-NL+CL/C/L: \"x\"\n", 1,
         "A03+L+SL-NL+CL: added \"x\" /R/L/C\n"},
        {"a setting changed", replaced(base, "RATE 10,500", "RATE 20,1000"), 1,
         "RATE: 10/s, 500 ms (2Ch) -> 20/s, 1000 ms (64h)\n"},
        {"a module string changed", replaced(base, "{F2}", "{F3}"), 1,
         "M1H: \"{F2}\" -> \"{F3}\"\n"},
        {"the type, by the editor's model name", replaced(base, "TYPE BIRCH", "TYPE MAPLE"), 1,
         "TYPE: BIRCH -> LARCH\n"},
        {"two settings", base + "LANGUAGE GR\nMODE -KL\n", 1,
         "LANGUAGE: US caps lock -> GR shift lock\nMODE: +KL -> -KL\n"},
    };
    e2e::TempDir dir;
    const std::string a = compile(dir, "A", base);
    for (const Pair& p : pairs) {
        e2e::write_bytes(dir.file("B.kts"), bytes_of(p.b));
        // The first table is a compiled image and the second a source, so each pair also covers
        // comparing the two kinds of file directly.
        const e2e::RunResult r = run("KTBDIFF", {a, dir.file("B.kts")});
        EXPECT_EQ(r.exit_code, p.exit_code) << p.what << "\n" << r.out << r.err;
        const std::string header = "--- " + a + "\n+++ " + dir.file("B.kts") + "\n";
        // Equal tables print nothing at all, not even the header with the two paths.
        EXPECT_EQ(r.out, p.lines.empty() ? "" : header + p.lines) << p.what;
        const e2e::RunResult quiet = run("KTBDIFF", {"--quiet", a, dir.file("B.kts")});
        EXPECT_EQ(quiet.exit_code, p.exit_code) << p.what;
        EXPECT_EQ(quiet.out, "") << p.what;
    }
}

TEST(Ktbdiff, LayoutAloneIsNoDifferenceAndFaultsExitWithTwo) {
    e2e::TempDir dir;
    const std::string a = compile(dir, "A", kBase);
    // The editor saves the same table in its own layout.
    ASSERT_EQ(run("KTBINFO", {"-s", a, dir.file("EDITOR.KTB")}).exit_code, 0);
    const e2e::RunResult same = run("KTBDIFF", {a, dir.file("EDITOR.KTB")});
    EXPECT_EQ(same.exit_code, 0) << same.out;
    EXPECT_EQ(same.out, "Same table; the images differ in their layout.\n");

    e2e::write_bytes(dir.file("BAD.kts"), bytes_of("A01: \"a\" Q\n"));
    const e2e::RunResult bad = run("KTBDIFF", {a, dir.file("BAD.kts")});
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_NE(bad.err.find("unknown sign"), std::string::npos) << bad.err;
    EXPECT_EQ(run("KTBDIFF", {a, dir.file("NONE.ktb")}).exit_code, 2);
    e2e::write_bytes(dir.file("EMPTY.KTB"), {});
    // An empty file is a fault, not a table without keys that differs from the first.
    const e2e::RunResult empty = run("KTBDIFF", {a, dir.file("EMPTY.KTB")});
    EXPECT_EQ(empty.exit_code, 2);
    EXPECT_NE(empty.err.find("no key-table image"), std::string::npos) << empty.err;
    EXPECT_EQ(run("KTBDIFF", {a}).exit_code, 2);
}

}  // namespace
