// Caret notation of control characters.
#include "keytext/caret.h"

namespace keytext {

// Writes control characters as visible pairs and reads such pairs back. to_caret decides on each
// character alone, while from_caret looks one ahead and skips the second character only when the
// pair is valid.
std::string to_caret(std::string_view text) {
    std::string s;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '^') {
            s += "^^";
        } else if (c < 32) {
            s += '^';
            s += static_cast<char>(c + 64);
        } else {
            s += ch;
        }
    }
    return s;
}

std::string from_caret(std::string_view text) {
    std::string s;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '^' || i + 1 >= text.size()) {
            s += text[i];
            continue;
        }
        char x = text[i + 1];
        // Only the copy is folded, so "^m" gives 0Dh like "^M".
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (x == '^') {
            s += '^';
            ++i;
        } else if (x > '@' && x <= '_') {  // "^@" would be a zero byte, which ends the string
            s += static_cast<char>(x - 64);
            ++i;
        } else {
            // i stays, so the next pass handles the following character unchanged.
            s += '^';
        }
    }
    return s;
}

}  // namespace keytext
