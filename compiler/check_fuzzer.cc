// Fuzz target of the source checker: arbitrary bytes checked as a source. Every diagnostic and
// note must have a rule and a place inside the source's lines.
#include <cstdint>
#include <string_view>

#include "compiler/check_source.h"
#include "keytext/text_to_content.h"

using namespace keytext;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    ktbc::Converter convert;
    convert.scan_codes = text_to_scan_codes;
    convert.characters = ascii_string_to_bin;
    int lines = 1;
    for (const char ch : source) lines += ch == '\n';
    const auto inside = [&](ktbc::SourcePos p) {
        return p.line >= 1 && p.line <= lines && p.column >= 1;
    };
    for (const ktbc::check::Diagnostic& d : ktbc::check::check_source(source, convert, {})) {
        if (d.rule == nullptr || !inside(d.at) || d.message.empty()) __builtin_trap();
        for (const ktbc::check::Note& n : d.notes)
            if (!inside(n.at)) __builtin_trap();
    }
    return 0;
}
