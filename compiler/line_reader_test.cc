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

TEST(LineReader, LongLineIsMarkedAndItsRestSkipped) {
    struct Case {
        std::string source;
        int overflow_column;  // 0: the line fits
        std::string next_word;
    };
    const std::string fill(1020, 'x');  // with "A01" and the quote: 1024 stored
    const std::vector<Case> cases = {
        {"A01\"" + fill.substr(1) + "\"\nB02", 0, "B02"},
        {"A01\"" + fill.substr(3) + "   \"\nB02", 1025, "B02"},  // blanks inside a string count
        {"A01\"" + fill + "\"\nB02", 1025, "B02"},
        {"A01 \"" + fill + "y\"z\nB02", 1026, "B02"},  // the closing quote opens nothing
        {"A01 \"" + fill + "\" ! comment\nB02", 1026, "B02"},
        {"A01 \"" + fill.substr(1) + "\" ! a comment is not counted\nB02", 0, "B02"},
        {"A01 " + fill + "{\"\nB02\"\nC03", 1026, "B02"},
        {std::string(1030, 'W') + "\nB02", 1025, "B02"},
        {"A01 \"" + fill + "yz", 1026, ""},  // the file ends in the skipped rest
    };
    for (const Case& c : cases) {
        FILE* f = fmemopen(const_cast<char*>(c.source.data()), c.source.size(), "rb");
        SourceLine line;
        const bool at_end = read_source_line(f, line);
        EXPECT_EQ(line.overflow.column, c.overflow_column) << c.source.substr(0, 12);
        EXPECT_EQ(line.overflow.line, c.overflow_column ? 1 : 0);
        EXPECT_LE(std::string(line.word()).size() + std::string(line.operand_text()).size(), 1024u);
        if (c.next_word.empty()) {
            EXPECT_TRUE(at_end);
        } else {
            ASSERT_FALSE(at_end);
            read_source_line(f, line);
            EXPECT_EQ(line.word(), c.next_word);
            EXPECT_EQ(line.overflow.line, 0);
        }
        std::fclose(f);
    }
}

// "LINE:COLUMN" of the statement word, of the first operand character and of the comment of
// each logical line.
std::vector<std::string> places(const std::string& source) {
    FILE* f = fmemopen(const_cast<char*>(source.data()), source.size(), "rb");
    std::vector<std::string> out;
    SourceLine line;
    const auto text = [](SourcePos p) {
        return std::to_string(p.line) + ":" + std::to_string(p.column);
    };
    for (bool at_end = false; !at_end;) {
        at_end = read_source_line(f, line);
        out.push_back(text(line.place(line.word())) + " " + text(line.place(line.operand_text())) +
                      " " + text(line.comment));
    }
    std::fclose(f);
    return out;
}

TEST(LineReader, KeepsThePlaceOfEveryCharacter) {
    using Places = std::vector<std::string>;
    // Blanks and tabs count a column each, CR LF ends a line, an open string goes on in the
    // next physical line, a cut line goes on where the dropped character stood.
    EXPECT_EQ(places("  TYPE\t BIR ! x\r\nA01: \"a\nb\" !c\nB01"),
              (Places{"1:3 1:9 1:13", "2:1 2:4 3:4", "4:1 4:4 0:0"}));
    // A line too long ends where it overflowed; its comment is not read.
    EXPECT_EQ(places("A01 \"" + std::string(1020, 'x') + "yz !c\nB01"),
              (Places{"1:1 1:5 0:0", "2:1 2:4 0:0"}));
}

TEST(LineReader, BinaryInputStaysInsideTheBuffer) {
    std::string source;
    // 7919 is odd, so each run of 256 steps produces every byte value once, including NUL, quotes
    // and newlines.
    for (int i = 0; i < 4096; ++i) source += static_cast<char>((i * 7919) & 0xFF);
    std::vector<Line> lines = read_all(source);
    for (const Line& l : lines) EXPECT_LE(l.word.size() + l.operands.size(), 200u);
}

// The encoding is told from the whole file, read in blocks: a character across the end of a
// block is one character, and bytes that are none decide for code page 437 wherever they are.
TEST(SourceEncoding, ToldFromTheWholeFile) {
    const std::string e_acute = "\xC3\xA9", euro = "\xE2\x82\xAC";
    struct Case {
        std::string source;
        Encoding encoding;
    };
    std::vector<Case> cases = {
        {"A01: \"plain\"\n", Encoding::kCp437},
        {"\xEF\xBB\xBF"
         "A01: \"x\"\n",
         Encoding::kUtf8},
        {"\xEF\xBB\xBF"
         "A01: \"\x81\"\n",
         Encoding::kUtf8},  // a byte order mark decides
        {"A01: \"" + e_acute + "\"\n", Encoding::kUtf8},
        {"A01: \"\x82\"\n", Encoding::kCp437},
        {"A01: \"" + e_acute + "\xC3", Encoding::kCp437},  // a character cut by the end
        {"\xC0\xA9", Encoding::kCp437},                    // an overlong form
    };
    for (size_t pad = 16381; pad <= 16386; ++pad) {
        const std::string blanks(pad, ' ');
        cases.push_back({blanks + euro + "\n", Encoding::kUtf8});
        cases.push_back({blanks + e_acute + "\n", Encoding::kUtf8});
        cases.push_back({e_acute + blanks + "\x82\n", Encoding::kCp437});
        cases.push_back({blanks + euro.substr(0, 2) + " ", Encoding::kCp437});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.size() > 40 ? std::to_string(c.source.size()) + " bytes" : c.source);
        std::string copy = c.source;
        FILE* f = fmemopen(copy.data(), copy.size(), "rb");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(settle_encoding(f, Encoding::kAuto), c.encoding);
        EXPECT_EQ(looks_like_utf8(c.source), c.encoding == Encoding::kUtf8);
        // The file is read again from its first character, past a byte order mark.
        const int first = std::fgetc(f);
        const bool marked = c.source.starts_with("\xEF\xBB\xBF");
        EXPECT_EQ(first, static_cast<uint8_t>(c.source[marked ? 3 : 0]));
        std::fclose(f);
    }
}

}  // namespace
}  // namespace ktbc
