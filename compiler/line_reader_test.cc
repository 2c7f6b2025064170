// Cutting source text into logical lines.
#include "compiler/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ktbc {
namespace {

// Owned copies of the two strings of a SourceLine, so results stay valid after the reader refills
// its buffer.
struct Line {
    std::string word;
    std::string operands;
    bool operator==(const Line&) const = default;
};

// Found by argument-dependent lookup, so a failed EXPECT_EQ prints both parts instead of raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << "{" << l.word << " | " << l.operands << "}";
}

// Reads every logical line of `source`, as the driver does, until one ends at end of file.
std::vector<Line> read_all(const std::string& source) {
    // The cast is harmless because the stream is opened for reading only.
    FILE* f = fmemopen(const_cast<char*>(source.data()), source.size(), "rb");
    // A zero-length buffer is not portable with fmemopen; /dev/null gives the immediate end of
    // file that is wanted.
    if (source.empty()) f = std::fopen("/dev/null", "rb");
    std::vector<Line> lines;
    SourceLine line;
    bool at_end = false;
    while (!at_end) {
        at_end = read_source_line(f, line);
        lines.push_back({line.word(), line.operand_text()});
    }
    std::fclose(f);
    return lines;
}

TEST(LineReader, CutsWordAndOperands) {
    struct Case {
        std::string source;
        std::vector<Line> lines;
    };
    // Text ending in a newline yields one more empty line, because end of file is seen only by the
    // next read. Byte E9 is not alphanumeric here, so it ends the word and passes into the
    // operands unchanged.
    const std::vector<Case> cases = {
        {"", {{"", ""}}},
        {"  type bir ! comment\n", {{"TYPE", "BIR"}, {"", ""}}},
        {"TYPE!BIR\n", {{"TYPE", ""}, {"", ""}}},
        {"! only a comment", {{"", ""}}},
        {":TYPE BIR", {{"", ":TYPEBIR"}}},
        {"\tlang gr , c", {{"LANG", "GR,C"}}},
        {"a01: \"Hello World\" !x", {{"A01", ":\"Hello World\""}}},
        {"a01 \"it\\\"s ! \" x", {{"A01", "\"it\\\"s ! \"X"}}},
        {"A01 \"ab\ncd\" e\nB02", {{"A01", "\"ab\ncd\"E"}, {"B02", ""}}},
        {"A01 \"ab", {{"A01", "\"ab\xFF"}}},
        {"A01 \"ab\\", {{"A01", "\"ab\\\xFF"}}},
        {"TYPE BIR\r\nLANG GR\r\n", {{"TYPE", "BIR"}, {"LANG", "GR"}, {"", ""}}},
        {"A01 \"a\rb\"", {{"A01", "\"a\rb\""}}},
        {"x\xE9y z",
         {{"X",
           "\xE9Y"
           "Z"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(read_all(c.source), c.lines) << c.source;
}

TEST(LineReader, LongLineContinuesAsNextLine) {
    // 250 characters: 200 kept, the 201st dropped, the rest forms a line of its own.
    std::string source = "A01" + std::string(196, 'B') + "C" + "D" + "E12" + std::string(46, 'F');
    // A01, 196 B and C fill the 200 places; D is read with the line full and dropped, so E12
    // starts the next word.
    std::vector<Line> lines = read_all(source + "\nG01");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].word, "A01" + std::string(196, 'B') + "C");
    EXPECT_EQ(lines[0].operands, "");
    EXPECT_EQ(lines[1].word, "E12" + std::string(46, 'F'));
    EXPECT_EQ(lines[2].word, "G01");

    // The limit counts operand characters too, inside strings as well; blanks are not counted.
    std::string quoted = "A01 \"" + std::string(194, 'x') + "   yz";
    // A01, the quote, 194 x and two blanks make 200; the third blank is dropped. The quoted state
    // is not carried over, so yz is read as an upper-cased word.
    lines = read_all(quoted);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].operands, "\"" + std::string(194, 'x') + "  ");
    EXPECT_EQ(lines[1].word, "YZ");
}

TEST(LineReader, BinaryInputStaysInsideTheBuffer) {
    std::string source;
    // 7919 is odd, so each run of 256 steps produces every byte value once, including NUL, quotes
    // and newlines.
    for (int i = 0; i < 4096; ++i) source += static_cast<char>((i * 7919) & 0xFF);
    std::vector<Line> lines = read_all(source);
    for (const Line& l : lines) EXPECT_LE(l.word.size() + l.operands.size(), 200u);
}

}  // namespace
}  // namespace ktbc
