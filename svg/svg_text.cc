// SVG text helpers.
#include "svg/svg_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/cp437.h"

namespace svg {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the UTF-8 sequence that starts at `at`, or 0 when the bytes there form none.
size_t sequence_length(std::string_view s, size_t at, char32_t& cp) {
    const auto b = static_cast<uint8_t>(s[at]);
    size_t n = 0;
    if (b < 0x80) return cp = b, 1;
    if (b >= 0xC2 && b <= 0xDF)
        n = 2, cp = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF)
        n = 3, cp = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF4)
        n = 4, cp = b & 0x07;
    else
        return 0;
    if (at + n > s.size()) return 0;
    for (size_t i = 1; i < n; ++i) {
        const auto c = static_cast<uint8_t>(s[at + i]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no characters.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

// Characters XML 1.0 does not allow (controls other than tab and line ends) or that a reader
// would not see (the other C0 and C1 controls, DEL).
bool unfit_for_xml(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0xFFFE || cp == 0xFFFF;
}

}  // namespace

std::string utf8_from_cp437(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Runs of printable ASCII are the same in UTF-8 and go over in one piece.
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<uint8_t>(text[i]);
        if (b >= 0x20 && b < 0x7F) continue;
        out.append(text, from, i - from);
        platform::append_utf8(out, platform::cp437_to_unicode(b));
        from = i + 1;
    }
    out.append(text, from);
    return out;
}

std::string utf8_for_xml(std::string_view text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        char32_t cp = 0;
        const size_t n = sequence_length(text, at, cp);
        if (n == 0 || unfit_for_xml(cp)) {
            platform::append_utf8(out, kReplacement);
            at += n == 0 ? 1 : n;
            continue;
        }
        out.append(text.substr(at, n));
        at += n;
    }
    return out;
}

void append_escaped(std::string& out, std::string_view text) {
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        std::string_view entity;
        switch (text[i]) {
            case '&':
                entity = "&amp;";
                break;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            case '"':
                entity = "&quot;";
                break;
            case '\'':
                entity = "&apos;";
                break;
            default:
                continue;
        }
        out.append(text, from, i - from);
        out += entity;
        from = i + 1;
    }
    out.append(text, from);
}

std::string xml_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    append_escaped(out, text);
    return out;
}

size_t code_points(std::string_view utf8) {
    size_t n = 0;
    for (char ch : utf8) n += (static_cast<uint8_t>(ch) & 0xC0) != 0x80;
    return n;
}

std::string_view shortened_part(std::string_view utf8, size_t max, bool& ellipsis) {
    ellipsis = false;
    if (code_points(utf8) <= max) return utf8;
    if (max == 0) return {};
    // Keep max - 1 code points and end with the ellipsis.
    ellipsis = true;
    size_t kept = 0, at = 0;
    for (; at < utf8.size(); ++at) {
        if ((static_cast<uint8_t>(utf8[at]) & 0xC0) != 0x80 && kept++ == max - 1) break;
    }
    return utf8.substr(0, at);
}

std::string shortened(std::string_view utf8, size_t max) {
    bool ellipsis = false;
    std::string out(shortened_part(utf8, max, ellipsis));
    if (ellipsis) out += kEllipsis;
    return out;
}

void append_number(std::string& out, double value) {
    // In hundredths, as integers: a drawing writes thousands of numbers, and printf's floating
    // point formatting is what would take most of its time.
    const long long hundredths = std::llround(value * 100);
    const unsigned long long magnitude = hundredths < 0
                                             ? 0ULL - static_cast<unsigned long long>(hundredths)
                                             : static_cast<unsigned long long>(hundredths);
    std::array<char, 24> digits;
    char* at = digits.data();
    if (hundredths < 0) *at++ = '-';
    at = std::to_chars(at, digits.data() + digits.size(), magnitude / 100).ptr;
    const auto fraction = static_cast<int>(magnitude % 100);
    if (fraction != 0) {
        *at++ = '.';
        *at++ = static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) *at++ = static_cast<char>('0' + fraction % 10);
    }
    out.append(digits.data(), at);
}

std::string number(double value) {
    std::string s;
    append_number(s, value);
    return s;
}

}  // namespace svg
