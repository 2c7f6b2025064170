// The operand scanners shared by the statement handlers: cutting a field off the operand text
// and finding it in a keyword table, and reading a number in the current base.
#pragma once

#include <span>
#include <string_view>

#include "compiler/context.h"

namespace ktbc {

inline constexpr int kAbsent = -1;   // empty field, or no number
inline constexpr int kNoMatch = -2;  // field matches no keyword

// Index of the first keyword equal to `field` (or, with `substring`, contained in it); kNoMatch
// when none is.
int find_keyword(std::string_view field, std::span<const std::string_view> table, bool substring);

// Cuts the next field (up to the next ',', which is replaced by a NUL) off the operand text and
// looks it up in `table`. Returns the index, kAbsent for an empty field or kNoMatch.
int lookup_field(Compiler& c, std::span<const std::string_view> table, bool substring);

// Reads one number at the scan position: hexadecimal digits with an optional 'H' (hexadecimal)
// or 'Z' (decimal) suffix, otherwise in the current base. Returns kAbsent at the end of the text
// or at a ',' (which is consumed), and for a hexadecimal number of three or more digits. A
// decimal number holding A-F is reported and gives 0. Following 'H', 'Z' and ',' are skipped.
int parse_number(Compiler& c);

}  // namespace ktbc
