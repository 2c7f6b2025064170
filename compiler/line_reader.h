// Reads one logical line of a .KTS source: the statement word and the operand text, with
// comments, quoted strings, continuation of open strings and the line length limit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "keytext/vocabulary.h"

namespace ktbc {

// Characters of one logical line that are kept, not counting the two terminators.
inline constexpr int kMaxLineChars = keytext::kw::kMaxLineChars;

// How the bytes of a source are read: UTF-8 sources are converted to code page 437, the
// keyboard's character set.
enum class Encoding { kAuto, kCp437, kUtf8 };

// Whether `bytes` are a UTF-8 source: they begin with a UTF-8 byte order mark, or they are
// valid UTF-8 and hold a character of more than one byte.
bool looks_like_utf8(std::string_view bytes);

// Decides the encoding of `source` for kAuto (from the whole file when it can be read twice,
// else from a byte order mark alone) and leaves it at its first character, past the mark.
// Returns kCp437 or kUtf8.
Encoding settle_encoding(FILE* source, Encoding asked);

// A place in the source file: physical line and column (byte), both from 1.
struct SourcePos {
    int line = 0;
    int column = 0;
    bool operator==(const SourcePos&) const = default;
};

// One logical line as two consecutive NUL-terminated strings: the statement word (upper case)
// and the operand text (blanks dropped, upper case outside double quotes). Spare zero bytes
// after the text keep every scan that looks one character ahead inside the buffer.
struct SourceLine {
    std::array<char, kMaxLineChars + 4> text{};
    int operands = 1;  // index of the operand text in `text`
    // Where each character of `text` stood in the file; a terminator stands where the line
    // ended (its newline, comment or end of file).
    std::array<SourcePos, kMaxLineChars + 4> where{};
    SourcePos comment;         // the '!' that ended the line; line 0 when there was none
    std::string comment_text;  // the comment after its '!', when there was one
    // The first character beyond kMaxLineChars; line 0 when the line fits. The rest of that
    // physical line is skipped unread, so `text` holds only its beginning.
    SourcePos overflow;
    SourcePos next{1, 1};  // where the reader goes on: the place of the next character
    int used = 0;          // entries of `text` the last line wrote, terminators included
    bool utf8 = false;     // the file is read as UTF-8, a column per character
    // The first character of the line that code page 437 lacks, or bytes that are no UTF-8
    // (line 0: none), and its code point (0 for such bytes).
    SourcePos foreign;
    char32_t foreign_char = 0;

    const char* word() const { return text.data(); }
    char* operand_text() { return text.data() + operands; }
    // The place of a character of `text`; the start of the line for any other pointer.
    SourcePos place(const char* p) const {
        const ptrdiff_t i = p - text.data();
        return i >= 0 && i < static_cast<ptrdiff_t>(text.size()) ? where[i] : where[0];
    }
};

// Reads the next logical line from `source`, which is read as a text file (CR LF counts as one
// newline). Returns true when the line ended at the end of the file.
bool read_source_line(FILE* source, SourceLine& line);

}  // namespace ktbc
