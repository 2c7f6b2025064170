// The sample sources in examples/: each compiles without an error, and KTBINFO finds in the
// image what the example says it defines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ktbc_harness.h"

namespace ktbc_test {
namespace {

struct Example {
    std::string name;
    // Lines KTBINFO must print; a key line without its " | text" part matches any text.
    std::vector<std::string> lines;
};

const std::vector<Example> kExamples = {
    {"birch_us",
     {"model 1 Birch", "language 0 US caps",
      "key 0 00 80 00 2A 23 A3 AA 12 92 26 A6 26 A6 18 98",  // A01 "Hello"
      "key 3 00 80 00 3B BB",                                // A04 {F1}
      "key 4 00 80 00 1D 1F 9F 9D | {Ctrl+s}",               // A05 {CTRL+s}: no Shift
      "key 5 00 80 00 E0 1C E0 9C",                          // A06 {ENTER}
      "key 16 02 82 00 1E 9E",                               // B01+S "A", typed under Shift
      "key 20 00 00 1B 2D",                                  // B05/S: a short entry
      "key 21 00 00 1B E0 4B",                               // B06/S {LEFT}
      "key 22 00 80 08 2A",                                  // B07/M {SHIFT}
      "key 23 00 80 50 02 52 65 63 65 69 70 74 0D",          // B08/C
      "key 32 00 80 00 2A 1E 9E 30 B0 AA",                   // C01 #65 #66
      "key 33 00 80 00 1C 9C",                               // C02 %1C %9C
      "key 134 00 80 00 3D BD"}},                            // BCH {F3}
    {"cedar",
     {"model 2 Cedar", "key 4 00 80 00 3F BF",  // A05 {F5}
      "key 77 00 80 00 01 81",                  // A06, first of the right block
      "key 84 00 80 00 E0 37 E0 B7",            // A13 {PRTSC}
      "key 85 00 80 00 47 C7",                  // B15 {N7}
      "key 124 00 80 00 E0 1C E0 9C",           // F23 {ENTER}
      "key 62 02 82 00 2E AE 1E 9E 1F 9F 23 A3 17 97 12 92 13 93 | CASHIER"}},  // F01+S
    {"hazel",
     {"model 7 Hazel", "language 3 UK caps",
      "key 5 00 80 00 40 C0",            // A06 {F6}
      "key 36 00 80 00 1C 9C",           // D01 raw bytes
      "key 83 80 80 00 42 C2",           // G01-K on release
      "key 83 00 80 00 41 C1",           // G01 on press
      "key 114 00 80 00 E0 51 E0 D1"}},  // H16 {PGDN}
    {"german",
     {"language 1 GR shift",
      "key 2 00 80 00 0D 8D 12 92",        // e acute: dead key, then e
      "key 3 00 80 00 2A 0D 8D AA 12 92",  // e grave: shifted dead key
      "key 4 00 80 00 29 A9 1E 9E",        // a circumflex
      "key 6 00 80 00 15 95"}},            // z
    {"french",
     {"language 2 FR shift", "key 0 00 80 00 03 83",  // e acute
      "key 2 00 80 00 1A 9A 10 90",                   // a circumflex
      "key 4 00 80 00 2A 1A 9A AA 12 92"}},           // e diaeresis
    {"swiss_german",
     {"language 4 SG caps", "key 1 00 80 00 1B 9B 12 92",  // e diaeresis
      "key 4 00 80 00 E0 38 0D 8D E0 B8 31 B1"}},          // n tilde
    {"swiss_french",
     {"language 5 SF caps", "key 0 00 80 00 27 A7",  // e acute
      "key 3 00 80 00 1B 9B 12 92"}},                // e diaeresis
    {"spanish",
     {"language 7 SP caps", "key 1 00 80 00 28 A8 1E 9E",  // a acute
      "key 5 00 80 00 2A 1A 9A AA 1E 9E"}},                // a circumflex
    {"all_statements",
     {"model 6 Gum", "language 4 SG caps", "interface 2", "serial D9", "sound 7F 01 CC 0A",
      "hotkey0 04 04 58", "hotkey1 08 08 1F", "device-mode 15DB", "slow-output 24", "typematic 2C",
      "intinit 01 39 36 30 30 2C 4E 2C 38 2C 31 04 11", "extinit 1B 40 0D",
      "badread 52 65 61 64 20 65 72 72 6F 72 20 5C 23", "key 0 00 80 00 1C 9C",
      "key 1 00 80 03 E0 48 E0 C8",                            // after DEF /K/A
      "key 3 02 8E 00 02 82 | +", "key 3 00 8E 00 02 82 | 1",  // A04 Shift and normal level
      "key 5 00 80 24 1F 9F 26 A6 18 98 11 91 39 B9 1E 9E 31 B1 20 A0 39 B9 19 99 13 93 18 98 "
      "14 94 12 92 2E AE 14 94 12 92 20 A0",
      "key 38 80 80 00 2A 1E 9E AA E0 1C E0 9C"}},  // C07-K on release
};

void PrintTo(const Example& e, std::ostream* os) {
    *os << e.name;
}

class KtbcExamples : public testing::TestWithParam<Example> {};

TEST_P(KtbcExamples, CompilesCleanlyAndDefinesItsKeys) {
    const Example& e = GetParam();
    const char* root = std::getenv("KTB_SOURCE");
    if (root == nullptr) root = KTB_SOURCE_DIR;
    ScratchDir dir;
    std::optional<std::string> source =
        read_file(std::string(root) + "/examples/" + e.name + ".kts");
    ASSERT_TRUE(source.has_value());
    write_file(dir.file(e.name + ".kts"), *source);
    RunResult r = run(program("ktbc"), {e.name}, dir.path);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, std::string(kBanner) + "OK\n");
    RunResult info = run(program("KTBINFO"), {e.name + ".ktb"}, dir.path);
    ASSERT_EQ(info.exit_code, 0) << info.err;
    // Key lines go on with " | " and the content as text.
    for (const std::string& line : e.lines) {
        const bool text_follows = line.starts_with("key ") && line.find(" | ") == std::string::npos;
        const std::string end = text_follows ? " | " : "\n";
        EXPECT_NE(info.out.find("\n" + line + end), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, KtbcExamples, testing::ValuesIn(kExamples),
                         [](const testing::TestParamInfo<Example>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace ktbc_test
