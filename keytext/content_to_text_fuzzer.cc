// Fuzz target of the content-to-text conversion. Input: a byte choosing language (bits 0-2)
// and lock mode (bit 3), a byte of level value, then the content (up to its first zero byte,
// at most 240 bytes, what a level holds). Any bytes may stand in an image, also ones no text
// can produce (a modifier left pressed), so the check is the fallback's: a text that does not
// convert back to the content (nor is excused by the round-trip rules) must be the byte
// notation and show every byte of the content.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/settings.h"
#include "keytext/content_to_text.h"
#include "keytext/roundtrip_rules.h"

using namespace core;

using namespace keytext;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    language = data[0] & 7;
    shift_lock = (data[0] >> 3) & 1;
    const uint8_t flags = data[1];
    const uint8_t* end = std::find(data + 2, data + std::min<size_t>(size, 2 + 240), 0);
    const std::vector<uint8_t> content(data + 2, end);
    if (content.empty()) return 0;
    const std::string text = bin2ascii(content, flags);
    if (text.empty()) __builtin_trap();
    if (keytext::begins_with(keytext::convert_text(text, flags), content)) return 0;
    const std::string why = keytext::roundtrip_excuse(text, content, flags);
    if (why == "text does not convert completely" || why == "modifier name shown unchecked" ||
        why == "byte notation cut at its length limit")
        return 0;
    if (!text.starts_with("{\\x")) __builtin_trap();
    size_t shown = 0;
    for (size_t at = text.find("\\x"); at != std::string::npos; at = text.find("\\x", at + 1))
        ++shown;
    if (shown != content.size()) __builtin_trap();
    return 0;
}
