// Fuzz target of the text-to-content conversions. Input: a byte choosing language (bits 0-2),
// lock mode (bit 3), make-only (bit 4) and the output size (bits 5-7), a byte of level value,
// then the text. Both conversions must stay inside their output and keep it terminated; the
// scan codes, shown by bin2ascii, must convert back to themselves (or be excused by the
// round-trip rules), and ASCII content shown as text must convert back to itself.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/settings.h"
#include "keytext/content_to_text.h"
#include "keytext/roundtrip_rules.h"
#include "keytext/text_to_content.h"

using namespace core;

using namespace keytext;

namespace {

// Output sizes to try: the limits that matter, the full content buffer last.
constexpr std::array<int, 8> kSizes = {240, 1, 2, 3, 8, 17, 100, 240};
constexpr uint8_t kGuard = 0xA5;

// Checks that a conversion wrote only inside `size` bytes and terminated what it wrote.
void check_output(const std::array<uint8_t, 260>& buf, int size, int consumed, size_t text_size) {
    if (consumed < 0 || static_cast<size_t>(consumed) > text_size) __builtin_trap();
    for (size_t i = static_cast<size_t>(size); i < buf.size(); ++i)
        if (buf[i] != kGuard) __builtin_trap();
    if (std::find(buf.begin(), buf.begin() + size, 0) == buf.begin() + size) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    language = data[0] & 7;
    shift_lock = (data[0] >> 3) & 1;
    const bool make_only = (data[0] & 0x10) != 0;
    const int out_size = kSizes[data[0] >> 5];
    const uint8_t flags = data[1];
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    std::array<uint8_t, 260> buf;
    buf.fill(kGuard);
    const int n = text_to_scan_codes(buf.data(), text, out_size, flags, make_only);
    check_output(buf, out_size, n, text.size());
    // A content that came near the end of the output may have been cut there (the strokes
    // that restore the level come last): no text stands for it.
    const std::vector<uint8_t> content(buf.begin(), std::find(buf.begin(), buf.end(), 0));
    if (!make_only && out_size == 240 && !content.empty() && content.size() < 200) {
        const std::string shown = bin2ascii(content, flags);
        if (!keytext::begins_with(keytext::convert_text(shown, flags), content) &&
            keytext::roundtrip_excuse(shown, content, flags).empty())
            __builtin_trap();
    }

    buf.fill(kGuard);
    const int m = ascii_string_to_bin(buf.data(), text, out_size);
    check_output(buf, out_size, m, text.size());
    const std::vector<uint8_t> chars(buf.begin(), std::find(buf.begin(), buf.end(), 0));
    // Control bytes FBh-FFh and '{' are shown in forms the ASCII conversion does not read.
    if (std::any_of(chars.begin(), chars.end(), [](uint8_t c) { return c >= 0xFB || c == '{'; }))
        return 0;
    const std::string shown = bin_to_ascii_string(chars);
    std::array<uint8_t, 260> again;
    again.fill(kGuard);
    ascii_string_to_bin(again.data(), shown, 240);
    if (!std::equal(chars.begin(), chars.end(), again.begin()) || again[chars.size()] != 0)
        __builtin_trap();
    return 0;
}
