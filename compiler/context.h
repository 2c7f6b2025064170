// The state of one ktbc run: the line being compiled and its scan position, the number base,
// the diagnostics and the image being built. Every handler works on one Compiler.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "compiler/image_state.h"
#include "compiler/line_reader.h"

namespace ktbc {
struct CheckLog;
}

namespace ktbc {

// The two text conversions a key string uses. Each writes a zero-terminated result of at most
// `out_size` bytes and returns the number of text characters it consumed.
struct Converter {
    int (*scan_codes)(uint8_t* out, std::string_view text, int out_size, uint8_t initial_modifiers,
                      bool make_only) = nullptr;
    int (*characters)(uint8_t* out, std::string_view text, int out_size) = nullptr;
};

struct Compiler {
    FILE* out = stdout;  // banner, diagnostics, results; none when null (the checker's log)
    Converter convert;
    Encoding encoding = Encoding::kAuto;  // how sources are read
    bool utf8_messages = false;           // messages quote source text in UTF-8
    SourceLine line;
    char* scan = nullptr;   // where the next operand is read
    char* field = nullptr;  // start of the operand field examined last
    bool hex_base = false;  // unsuffixed numbers are hexadecimal after BASE H
    long line_number = 0;   // of the logical line being compiled
    long errors = 0;        // ERROR lines printed
    ImageState image;
    CheckLog* log = nullptr;  // filled for the source checker when set
};

// Puts `c` back to the start of a run (keeps its output and converter).
void reset_compiler(Compiler& c);

// Prints "ERROR (line n): " and the formatted message, and counts the error.
void report_error(Compiler& c, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Prints "WARNING (line n): " and the formatted message; warnings are not counted.
void report_warning(Compiler& c, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace ktbc
