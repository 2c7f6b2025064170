// Run state and the two diagnostic formats.
#include "compiler/context.h"

#include <cstdarg>

#include "compiler/messages.h"

namespace ktbc {

// Prepares a compiler for another run and prints numbered diagnostics to its output stream; the
// reset leaves out and convert alone, so callers may set them first.
void reset_compiler(Compiler& c) {
    c.line = SourceLine{};
    // Must follow the line reset, since the scan position is taken from the new line.
    c.scan = c.line.operand_text();
    c.field = c.scan;
    c.hex_base = false;
    c.line_number = 0;
    c.errors = 0;
    reset_image(c.image);
}

void report_error(Compiler& c, const char* format, ...) {
    std::fprintf(c.out, msg::kErrorPrefix, c.line_number);
    va_list args;
    va_start(args, format);
    std::vfprintf(c.out, format, args);
    va_end(args);
    ++c.errors;
}

// Leaves the error count alone; compile_text counts warnings by searching the collected output.
void report_warning(Compiler& c, const char* format, ...) {
    std::fprintf(c.out, msg::kWarningPrefix, c.line_number);
    va_list args;
    va_start(args, format);
    std::vfprintf(c.out, format, args);
    va_end(args);
}

}  // namespace ktbc
