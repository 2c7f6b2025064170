// Field lookup and number parsing, with their diagnostics.
#include "compiler/operands.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace ktbc {
namespace {

using std::string_view_literals::operator""sv;

// A compiler whose current line has the operand text `operands`; messages go to `log`.
struct Fixture {
    // open_memstream keeps the addresses of these two members and updates them on each flush, so
    // they must outlive the stream.
    char* log_data = nullptr;
    size_t log_size = 0;
    Compiler c;

    explicit Fixture(const std::string& operands, bool hex = false) {
        c.out = open_memstream(&log_data, &log_size);
        reset_compiler(c);
        c.hex_base = hex;
        c.line_number = 7;
        std::strcpy(c.line.operand_text(), operands.c_str());
        c.scan = c.line.operand_text();
    }
    // Closing comes first because it still flushes into the buffer; after that the buffer belongs
    // to the caller and is freed here.
    ~Fixture() {
        std::fclose(c.out);
        std::free(log_data);
    }
    // The pointer and size are only current after a flush, so reading them without it could miss
    // messages.
    std::string log() {
        std::fflush(c.out);
        return std::string(log_data, log_size);
    }
    std::string rest() const { return c.scan; }
};

TEST(ParseNumber, ValuesSuffixesAndBase) {
    struct Case {
        std::string text;
        bool hex_base;
        int value;
        std::string rest;
        std::string log;
    };
    // In "1FHZH,X" the digits 1F give 31, then the whole run of H, Z, H and the comma is skipped,
    // leaving X. "0FFH" fails on its three digits although its value would fit a byte.
    const std::vector<Case> cases = {
        {"", false, -1, "", ""},
        {",5", false, -1, "5", ""},
        {"12", false, 12, "", ""},
        {"12,,40", false, 12, "40", ""},
        {"1FH", false, 31, "", ""},
        {"1FHZH,X", false, 31, "X", ""},
        {"0FFH", false, -1, "", ""},
        {"10", true, 16, "", ""},
        {"10Z", true, 10, "", ""},
        {"FF", true, 255, "", ""},
        {"\"A\"", false, 0, "\"A\"", ""},
        {"99999999999999", false, 1000000000, "", ""},
        {"1F", false, 0, "", "ERROR (line 7): '1F' unexcpeted hex figure\n"},
    };
    for (const Case& t : cases) {
        Fixture f(t.text, t.hex_base);
        EXPECT_EQ(parse_number(f.c), t.value) << t.text;
        EXPECT_EQ(f.rest(), t.rest) << t.text;
        EXPECT_EQ(f.log(), t.log) << t.text;
        EXPECT_EQ(f.c.errors, t.log.empty() ? 0 : 1);
    }
}

TEST(ParseNumber, HexFigureQuotesFromTheSignBefore) {
    Fixture f("\"A\"#1C%9C");
    // Skips the four characters "A"# so that the scan starts at 1C, with the # sign just before it
    // for the quote.
    f.c.scan += 4;
    EXPECT_EQ(parse_number(f.c), 0);
    EXPECT_EQ(f.log(), "ERROR (line 7): '#1C%9C' unexcpeted hex figure\n");
    EXPECT_EQ(f.rest(), "%9C");
}

TEST(LookupField, ExactSubstringAbsentAndNoMatch) {
    constexpr std::array table = {"ALD"sv, "BIR"sv, "B"sv};
    // Each call below consumes one field, so their order follows this text. XBIRX also contains B,
    // but BIR stands earlier in the table and wins with index 1.
    Fixture f("XBIRX,,BIR,Q,B");
    EXPECT_EQ(lookup_field(f.c, table, true), 1);
    EXPECT_STREQ(f.c.field, "XBIRX");
    EXPECT_EQ(lookup_field(f.c, table, false), kAbsent);
    EXPECT_EQ(lookup_field(f.c, table, false), 1);
    EXPECT_EQ(lookup_field(f.c, table, false), kNoMatch);
    EXPECT_STREQ(f.c.field, "Q");
    EXPECT_EQ(lookup_field(f.c, table, false), 2);
    EXPECT_EQ(lookup_field(f.c, table, false), kAbsent);
    EXPECT_EQ(f.log(), "");
}

}  // namespace
}  // namespace ktbc
