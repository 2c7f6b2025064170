// Run state and the two diagnostic formats.
#include "compiler/context.h"

#include <cstdarg>
#include <string>

#include "compiler/check_log.h"
#include "compiler/messages.h"
#include "platform/cp437.h"

namespace ktbc {
namespace {

// Prints one diagnostic line and hands it to the checker's log.
void report(Compiler& c, bool error, const char* format, va_list args) {
    if (c.out != nullptr)
        std::fprintf(c.out, error ? msg::kErrorPrefix : msg::kWarningPrefix, c.line_number);
    if (c.log == nullptr && !c.utf8_messages) {
        std::vfprintf(c.out, format, args);
        return;
    }
    // Formatted once into a buffer that holds nearly every message, again only when longer.
    // The checker's log keeps the room of its texts from line to line.
    char buffer[512];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    std::string own;
    std::string& text = c.log != nullptr ? c.log->diagnostics.add().text : own;
    if (n >= 0 && static_cast<size_t>(n) < sizeof buffer) {
        text.assign(buffer, static_cast<size_t>(n));
    } else {
        text.assign(n > 0 ? static_cast<size_t>(n) : 0, '\0');
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    if (c.out != nullptr)
        std::fputs(c.utf8_messages ? platform::system_from_cp437(text).c_str() : text.c_str(),
                   c.out);
    if (c.log == nullptr) return;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    LoggedDiagnostic& d = c.log->diagnostics.items().back();
    d.error = error;
    d.format = format;
    d.word = c.line.place(c.line.word());
    d.field = c.line.place(c.field);
}

}  // namespace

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
    va_list args;
    va_start(args, format);
    report(c, true, format, args);
    va_end(args);
    ++c.errors;
}

void report_warning(Compiler& c, const char* format, ...) {
    va_list args;
    va_start(args, format);
    report(c, false, format, args);
    va_end(args);
}

}  // namespace ktbc
