// ASCII content: text to characters and characters to display text.
#include <string>

#include "keytext/key_names.h"
#include "keytext/text_to_content.h"

namespace keytext {

namespace {

// Converts text with groups in braces to zero-terminated bytes, and such bytes back to display
// text. ascii_string_to_bin walks the text once and hands every byte to ascii_byte_to_bin, which
// alone guards the end of the output. The count it returns is of text characters parsed, not bytes
// stored, and it includes characters that no longer fitted.
uint8_t upper(uint8_t c) {
    return c >= 'a' && c <= 'z' ? c - 0x20 : c;
}

}  // namespace

void ascii_byte_to_bin(AsciiOutput& output, uint8_t ch, int mode) {
    if (mode == 1)
        ch = upper(ch);
    else if (mode == 2)
        ch &= 0x1F;
    // One place stays free for the closing zero, so a size of 4 holds three bytes. A zero byte,
    // which Ctrl+@ gives, would end the content early and is dropped.
    if (ch == 0 || output.out == nullptr || output.len >= output.size - 1) return;
    output.out[output.len++] = ch;
    output.out[output.len] = 0;
}

int ascii_string_to_bin(uint8_t* out, std::string_view text, int out_size) {
    AsciiOutput output{out, out == nullptr ? 0 : out_size};
    if (output.size > 0) out[0] = 0;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        if (c != '{') {
            ascii_byte_to_bin(output, c, 0);
            ++i;
            continue;
        }
        if (i + 1 < n && text[i + 1] == '{') {
            ascii_byte_to_bin(output, '{', 0);
            i += 2;
            continue;
        }
        // A name has at most 19 characters; after a longer one, end stands on neither '+' nor '}'
        // and the checks below refuse the group.
        size_t end = i + 1;
        while (end < n && end - (i + 1) < 19 && text[end] != '}' && text[end] != '+') ++end;
        std::string name;
        for (size_t k = i + 1; k < end; ++k) name += static_cast<char>(upper(text[k]));
        // Each break leaves i on the '{' of the refused group, so "ab{}" returns 2.
        if (name.empty()) break;
        if (name == "SHIFT" || name == "CTRL") {
            // SHIFT+c} or CTRL+c}: exactly one character between '+' and '}'.
            if (end + 2 >= n || text[end] != '+' || text[end + 2] != '}') break;
            // For "{Ctrl+c}" end is 5: the 'c' (63h) is masked to 03h and i moves on to 8.
            ascii_byte_to_bin(output, static_cast<uint8_t>(text[end + 1]), name == "SHIFT" ? 1 : 2);
            i = end + 3;
            continue;
        }
        const int byte = keytext::find_ascii_name(name);
        if (byte < 0 || end >= n || text[end] != '}') break;
        ascii_byte_to_bin(output, static_cast<uint8_t>(byte), 0);
        i = end + 1;
    }
    return static_cast<int>(i);
}

std::string bin_to_ascii_string(std::span<const uint8_t> content) {
    std::string text;
    for (uint8_t b : content) {
        if (b == 0) break;
        switch (b) {
            case 0xFE:
            case 0xFF:
                text += "{Delay}";
                break;
            case 0xFB:
                text += "{NO_DATA}";
                break;
            case 0xFC:
                text += "{LED_ON}";
                break;
            case 0xFD:
                text += "{LED_OFF}";
                break;
            case 0x08:
                text += "{BS}";
                break;
            case 0x09:
                text += "{Tab}";
                break;
            case 0x0A:
                text += "{LF}";
                break;
            case 0x0D:
                text += "{CR}";
                break;
            case 0x7F:
                text += "{Del}";
                break;
            // '{' alone would open a group when the text is converted back.
            case '{':
                text += "{{";
                break;
            default:
                if (b < 0x20) {
                    text += "{Ctrl+";
                    // Adding 40h gives a character that the Ctrl mask turns back into b: 03h is
                    // shown as {Ctrl+C}, and 43h & 1Fh is 03h.
                    text += static_cast<char>(b + 0x40);
                    text += '}';
                } else {
                    text += static_cast<char>(b);
                }
        }
    }
    return text;
}

}  // namespace keytext
