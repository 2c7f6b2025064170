// Key contents as hexadecimal text.
#include "editor/keys/hex_content.h"

#include <cstdio>

namespace editor {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Each byte takes three characters, so the text ends in a blank: 1E and 9E give "1E 9E ".
std::string bin2hex(std::span<const uint8_t> content) {
    if (content.empty()) return "00";
    std::string text;
    text.reserve(content.size() * 3);
    for (uint8_t b : content) {
        char piece[4];
        std::snprintf(piece, sizeof piece, "%02X ", b);
        text += piece;
    }
    return text;
}

// An empty `out` has no room even for the terminating zero, so nothing is written to it.
int hex2bin(std::span<uint8_t> out, std::string_view text) {
    if (out.empty()) return 0;
    const size_t room = out.size() - 1;
    size_t n = 0;
    size_t i = 0;
    while (i < text.size() && n < room) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        int value = hex_digit(text[i]);
        if (value < 0) break;
        ++i;
        // A blank ends a byte after one digit: "1E9" gives 1E and 09, while "1 E" gives 01 and 0E.
        if (i < text.size() && hex_digit(text[i]) >= 0) value = value * 16 + hex_digit(text[i++]);
        // "1E 00 9E" therefore stores one byte and returns 1.
        if (value == 0) break;  // a content ends at its zero byte
        out[n++] = static_cast<uint8_t>(value);
    }
    out[n] = 0;
    return static_cast<int>(n);
}

}  // namespace editor
