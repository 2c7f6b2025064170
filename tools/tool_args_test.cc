// Command-line words: the option rule, DOS-style file names and KBSEND's hex reading.
#include "tools/tool_args.h"

#include <gtest/gtest.h>

namespace tools {
namespace {

// The rows pin the slash rule: "/" alone is an option with empty text, while a second slash, as in
// "/tmp/a.ktb", makes a file name.
TEST(Classify, OptionRule) {
    struct Case {
        const char* arg;
        bool option;
        const char* text;
        char letter;
    } cases[] = {
        {"/E", true, "E", 'E'},
        {"/COM1:9600,N,8,1", true, "COM1:9600,N,8,1", 'C'},
        {"-com2:*", true, "com2:*", 'C'},
        {"/v", true, "v", 'V'},
        {"-h", true, "?", '?'},
        {"/", true, "", '\0'},
        {"/tmp/a.ktb", false, "/tmp/a.ktb", 'T'},
        {"a/b", false, "a/b", 'A'},
        {"table", false, "table", 'T'},
    };
    for (const Case& c : cases) {
        // path_option keeps its default of false, so the "/S:" exception plays no part in these
        // rows.
        const Word w = classify(c.arg);
        EXPECT_EQ(w.option, c.option) << c.arg;
        EXPECT_EQ(w.text, c.text) << c.arg;
        // The letter is compared for options; in the file-name rows it is not checked.
        if (c.option) {
            EXPECT_EQ(w.letter(), c.letter) << c.arg;
        }
    }
}

// The two rules part where a directory holds the point: "./dir/table" gains ".KTB" by its last
// component, but not when a point anywhere counts. "name." shows that a closing point is enough to
// suppress the extension.
TEST(FormFileName, ExtensionRules) {
    struct Case {
        const char* name;
        const char* last_component;
        const char* any_point;
    } cases[] = {
        {"table", "TABLE.KTB", "TABLE.KTB"},
        {"table.bin", "TABLE.BIN", "TABLE.BIN"},
        {"name.", "NAME.", "NAME."},
        {"./dir/table", "./DIR/TABLE.KTB", "./DIR/TABLE"},
        {"a.d\\table", "A.D\\TABLE.KTB", "A.D\\TABLE"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(form_file_name(c.name, ExtensionRule::last_component), c.last_component);
        EXPECT_EQ(form_file_name(c.name, ExtensionRule::any_point), c.any_point);
    }
}

TEST(ScanHex, LikeScanf) {
    struct Case {
        const char* word;
        std::optional<uint32_t> value;
    } cases[] = {
        {"EF", 0xEF},
        {"1ff", 0x1FF},
        {"0x2A", 0x2A},
        {" 7", 7},
        {"+10", 0x10},
        {"-1", 0xFFFFFFFF},
        {"12zz", 0x12},
        {"0xZ", 0},
        {"sab", std::nullopt},
        {"", std::nullopt},
        {"123456789AB", 0x456789AB},
    };
    // Comparing optionals keeps a read zero apart from no number: "0xZ" yields 0 from its leading
    // digit, "sab" yields nullopt.
    for (const Case& c : cases) EXPECT_EQ(scan_hex(c.word), c.value) << c.word;
}

}  // namespace
}  // namespace tools
