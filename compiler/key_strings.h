// Key strings for a content: the items of a key line ("text", #n, %n) that the compiler turns
// back into exactly that content, preferring readable text to raw bytes; and the level signs.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ktbc {

// A quoted text for `text` as a key string: the characters inside double quotes, a quote as
// \", and #n for characters a quoted string cannot hold (control characters, a backslash before
// a quote or at the end).
std::string quote_text(std::string_view text);

// Key strings that compile into `content` for a record with this level and these attributes,
// in the current language and lock mode (globals `language`, `shiftlock`). Candidates whose
// stored length exceeds `budget` characters are passed over; returns false when none fits.
bool key_strings_for(std::span<const uint8_t> content, uint8_t value, uint8_t mask,
                     uint8_t attributes, size_t budget, std::string& items);

// The level signs of a level ("+S-C-A"): one per mask bit from 01 to 40, '+' when the value
// bit is set; the Key level (80) is left to the caller.
std::string level_signs(uint8_t mask, uint8_t value);

// Characters of `line` that the line reader stores: blanks and tabs outside double quotes
// do not count.
size_t stored_length(std::string_view line);

}  // namespace ktbc
