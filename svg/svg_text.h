// Text for SVG documents: XML escaping, the UTF-8 form of code page 437 texts and of file
// names, texts shortened to fit, and numbers in user units.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace svg {

// The UTF-8 form of a code page 437 text (key texts are code page 437 bytes).
std::string utf8_from_cp437(std::string_view text);

// A text of the system (a file name) as valid UTF-8 for XML: bytes that form no UTF-8
// character and control characters become U+FFFD.
std::string utf8_for_xml(std::string_view text);

// `text` with &, <, >, " and ' written as entities, fit for element text and attribute values.
std::string xml_escaped(std::string_view text);
// The same appended to `out`.
void append_escaped(std::string& out, std::string_view text);

// Number of code points of a UTF-8 text.
size_t code_points(std::string_view utf8);

// The UTF-8 text cut to at most `max` code points, the last one an ellipsis when it was cut.
std::string shortened(std::string_view utf8, size_t max);
// The part of `utf8` that shortened keeps; `ellipsis` tells whether the ellipsis follows it.
std::string_view shortened_part(std::string_view utf8, size_t max, bool& ellipsis);
inline constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// A length in user units with at most two decimals and no trailing zeros ("12.5", "3").
std::string number(double value);
// The same appended to `out`.
void append_number(std::string& out, double value);

}  // namespace svg
