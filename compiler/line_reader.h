// Reads one logical line of a .KTS source: the statement word and the operand text, with
// comments, quoted strings, continuation of open strings and the line length limit.
#pragma once

#include <array>
#include <cstdio>

namespace ktbc {

// Characters of one logical line that are kept, not counting the two terminators.
inline constexpr int kMaxLineChars = 200;

// One logical line as two consecutive NUL-terminated strings: the statement word (upper case)
// and the operand text (blanks dropped, upper case outside double quotes). Spare zero bytes
// after the text keep every scan that looks one character ahead inside the buffer.
struct SourceLine {
    std::array<char, kMaxLineChars + 4> text{};
    int operands = 1;  // index of the operand text in `text`

    const char* word() const { return text.data(); }
    char* operand_text() { return text.data() + operands; }
};

// Reads the next logical line from `source`, which is read as a text file (CR LF counts as one
// newline). Returns true when the line ended at the end of the file.
bool read_source_line(FILE* source, SourceLine& line);

}  // namespace ktbc
