// When a key content cannot come back from the text bin2ascii shows for it: the classes of
// contents whose text, converted again, does not begin with the content. Shared by the round
// trip tests and the fuzz targets of both conversions.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "keytext/text_to_content.h"

namespace keytext {

// The scan codes of `text` on a level with value `flags` (at most 240 bytes); `consumed` gets
// the number of text characters converted.
inline std::vector<uint8_t> convert_text(std::string_view text, uint8_t flags,
                                         int* consumed = nullptr) {
    uint8_t out[241];
    const int n = text_to_scan_codes(out, text, sizeof out, flags, false);
    if (consumed != nullptr) *consumed = n;
    std::vector<uint8_t> b;
    for (int i = 0; out[i] != 0; ++i) b.push_back(out[i]);
    return b;
}

inline bool begins_with(std::span<const uint8_t> bytes, std::span<const uint8_t> prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// Whether `content` holds a make and a break of Ctrl or a Shift next to each other (not as the
// second byte of an E0 pair): the conversion's final pass removes such a pair from whatever a
// text produces, so no byte notation can reproduce it.
inline bool holds_cancelled_pair(std::span<const uint8_t> content) {
    for (size_t i = 1; i < content.size(); ++i) {
        const uint8_t a = content[i - 1], b = content[i];
        const bool modifier = (a & 0x7F) == 0x1D || (a & 0x7F) == 0x2A || (a & 0x7F) == 0x36;
        const bool after_e0 = i >= 2 && content[i - 2] == 0xE0;
        if (modifier && (a ^ b) == 0x80 && !after_e0) return true;
    }
    return false;
}

// Whether `content` holds the make code of Ctrl, a Shift or Alt (not as the second byte of an
// E0 pair): in byte notation "{\x1D}" is a group that presses the modifier, and its close
// releases it again, so the byte notation cannot reproduce the make alone.
inline bool holds_modifier_make(std::span<const uint8_t> content) {
    for (size_t i = 0; i < content.size(); ++i) {
        const uint8_t b = content[i];
        const bool modifier = b == 0x1D || b == 0x2A || b == 0x36 || b == 0x38;
        if (modifier && !(i >= 1 && content[i - 1] == 0xE0)) return true;
    }
    return false;
}

// Why `content`, shown as `text`, cannot be reproduced by it; empty when the rules do not
// excuse it.
inline std::string roundtrip_excuse(const std::string& text, std::span<const uint8_t> content,
                                    uint8_t flags) {
    int consumed = 0;
    convert_text(text, flags, &consumed);
    // A text that does not convert completely is shown unchanged, for the user to mend.
    if (consumed != static_cast<int>(text.size())) return "text does not convert completely";
    // These four texts are shown without the reconversion check.
    if (text == "{Shift}" || text == "{Ctrl}" || text == "{RShift}" || text == "{RCtrl}")
        return "modifier name shown unchecked";
    // The byte notation stops past 234 characters: a longer content is shown cut.
    if (text.starts_with("{\\x") && text.size() > 234)
        return "byte notation cut at its length limit";
    // On a level that holds modifiers (or the shift lock on) every top-level brace group first
    // releases them and the end presses them again, and a group's own modifier bytes are
    // released at its end, so the byte notation cannot always reproduce the content.
    const bool level_mods = (flags & 0x0F) != 0 || (core::shift_lock != 0 && (flags & 0x40) != 0);
    if (level_mods && text.starts_with("{\\x"))
        return "level modifiers released by the byte notation";
    if (text.starts_with("{\\x") && holds_cancelled_pair(content))
        return "modifier press and release next to each other";
    if (text.starts_with("{\\x") && holds_modifier_make(content))
        return "modifier make in byte notation, released again by its group";
    return {};
}

}  // namespace keytext
