// Text to key content: the text notation that users write turned into the scan codes a PC
// would receive if the text were typed on a keyboard of the current language, and the simpler
// conversion of ASCII content. The language and lock mode come from the globals `language`
// and `shift_lock` (core/settings.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace keytext {

// Converts `text` (CP437 bytes) to scan codes in `out`, which holds at most out_size - 1 bytes
// and is always zero-terminated (nothing is written when out_size < 1). `initial_modifiers`
// is the modifier state the level holds (01 right Shift, 02 left Shift, 04 Ctrl, 08 Alt,
// 10 Scroll Lock, 20 Num Lock, 40 Caps Lock); `make_only` keeps make codes only.
// Returns the number of text characters consumed (== text.size() when all was converted).
// Bytes beyond a full output are dropped without notice.
int text_to_scan_codes(uint8_t* out, std::string_view text, int out_size, uint8_t initial_modifiers,
                       bool make_only);

// Converts `text` to ASCII content (characters, not scan codes) in `out`, zero-terminated
// within out_size. Returns the number of text characters consumed.
int ascii_string_to_bin(uint8_t* out, std::string_view text, int out_size);

// Output buffer of the ASCII conversion.
struct AsciiOutput {
    uint8_t* out;
    int size;     // buffer size; at most size - 1 characters are stored
    int len = 0;  // characters stored so far
};

// Appends `ch` to `output`: mode 0 unchanged, 1 upper-cased, 2 AND 1F. A zero character is not
// appended, nor anything once the buffer is full. Keeps the output zero-terminated.
void ascii_byte_to_bin(AsciiOutput& output, uint8_t ch, int mode);

// Display text of ASCII content; the content ends at its first zero byte.
std::string bin_to_ascii_string(std::span<const uint8_t> content);

}  // namespace keytext
