// What a compilation tells the source checker besides its messages: every diagnostic with its
// place, every key record and hot key as built, the module strings and the TYPE statements.
// The compiler fills it only when a Compiler has one (ktbc --check).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "compiler/image_state.h"
#include "compiler/line_reader.h"
#include "compiler/recycled.h"

namespace ktbc {

// One ERROR or WARNING line: its format (the message table entry), the text after the prefix
// without the newline, the logical line's statement word and the field examined last. A
// repeated assignment is not logged: the checker reports it itself, with the first line.
struct LoggedDiagnostic {
    bool error = true;
    const char* format = nullptr;
    std::string text;
    SourcePos word;
    SourcePos field;
};

// A key line's record, with the language and type it was read under. Its content stays in the
// image: the checker points `content` there for the records that stay. `intended` is the
// content its key strings give on a level that holds no Shift, Ctrl or Alt (filled only for
// scan-code levels that hold one and keep their breaks).
struct LoggedRecord {
    SourcePos at;     // the position word
    SourcePos items;  // the first key-string item (the word when there is none)
    int key = 0;
    int type = 0;
    uint8_t language = 0;
    uint8_t shift_lock = 0;
    LevelTriple level;
    std::span<const uint8_t> content;
    std::vector<uint8_t> intended;
    bool replaced = false;  // it took the place of a record with the same mask and value
};

// A hot-key statement: the level its signs asked for, before the key event bit is dropped.
struct LoggedHotkey {
    SourcePos at;
    int index = 0;
    LevelTriple asked;
};

// The bar-code init string (PORT) and the bad-read string (MSR), where their text starts.
struct LoggedString {
    enum Kind { kInitString, kBadRead } kind = kInitString;
    SourcePos at;
};

struct CheckLog {
    Recycled<LoggedDiagnostic> diagnostics;
    std::vector<LoggedRecord> records;
    std::vector<LoggedHotkey> hotkeys;
    std::vector<LoggedString> strings;
    SourcePos last_type;  // the last TYPE statement (line 0: none)
};

}  // namespace ktbc
