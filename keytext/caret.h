// Caret notation, in which the editor shows and takes the bar-code initialisation string: a
// control character c is "^" and c + 64, a "^" is "^^".
#pragma once

#include <string>
#include <string_view>

namespace keytext {

// Columns of the initialisation string's field in the bar-code interface setup.
inline constexpr int kInitStringColumns = 40;

// The caret notation of `text`.
std::string to_caret(std::string_view text);
// Back from caret notation: "^^" is "^", "^" and a character x from "@" to "_" (either case)
// is x - 64; a "^" before anything else stays as it is.
std::string from_caret(std::string_view text);

}  // namespace keytext
