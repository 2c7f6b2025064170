// The source text of a level record, shared by the editor's KTS listing and the decompiler:
// the attribute and level signs and the key strings ("text", #n, %n) that the compiler turns
// back into exactly that record, preferring readable text to raw bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "keytext/vocabulary.h"

namespace keytext {

// Characters of a source line the compiler's line reader keeps; a longer line is an error.
inline constexpr size_t kSourceLineChars = kw::kMaxLineChars;

// A quoted text for `text` as a key string: the characters inside double quotes, a quote as
// \", and #n for characters a quoted string cannot hold (control characters, a backslash before
// a quote or at the end).
std::string quote_text(std::string_view text);

// Which form the key strings take first.
enum class KeyStringForm {
    kText,   // the text the key dialog shows, else mixed texts and bytes, else bytes
    kBytes,  // every byte as %NNH, else the text forms
};

// Key strings that compile into `content` for a record with this level and these attributes,
// in the current language and lock mode (globals `language`, `shift_lock`): every candidate is
// converted as the compiler converts a key line (from value AND mask, make-only for make/break
// records, as characters for ASCII records). Candidates whose stored length exceeds `budget`
// characters are passed over; returns false when none fits.
bool key_strings_for(std::span<const uint8_t> content, uint8_t value, uint8_t mask,
                     uint8_t attributes, size_t budget, std::string& items,
                     KeyStringForm form = KeyStringForm::kText);

// The level and attribute signs of a record ("-S-C-A/K/A", "+K/S/R"): one per tested level
// from 01 to 80, then "/S" for a standard key and the attribute letters. Returns false when no
// signs give this mask, value and attributes back (a value bit outside the mask, attribute 80h,
// ASCII content without attribute 10h); `signs` then holds the nearest ones.
bool record_signs(uint8_t mask, uint8_t value, uint8_t attributes, std::string& signs);

// The level signs of a level ("+S-C-A"): one per mask bit from 01 to 40, '+' when the value
// bit is set; the Key level (80) is left to the caller.
std::string level_signs(uint8_t mask, uint8_t value);

// The PORT fields of a bar-code interface string as PORT writes it (01h, rate, parity, data
// bits, stop bits, 04h, then 11h, or 13h for ",NRTS"): "9600,E,7,2" or "9600,E,7,2,NRTS";
// empty when the string has another form.
std::string port_parameters(std::string_view init);

// Characters of `line` that the line reader stores: blanks and tabs outside double quotes
// do not count.
size_t stored_length(std::string_view line);

}  // namespace keytext
