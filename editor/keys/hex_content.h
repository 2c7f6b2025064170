// Key contents as hexadecimal text: the Scancode input mode of the key dialogs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace editor {

// The value of a hexadecimal digit in either case, or -1.
int hex_digit(char c);

// Each content byte as "%02X " in sequence; an empty content gives "00".
std::string bin2hex(std::span<const uint8_t> content);

// Reads `text` into `out`: blanks are skipped, one or two hexadecimal digits make one byte. The
// bytes end at the first zero byte, at a character that is no digit or blank, or when `out`
// (one byte kept for the terminating zero) is full; `out` is always zero-terminated. Returns
// the number of bytes stored.
int hex2bin(std::span<uint8_t> out, std::string_view text);

}  // namespace editor
