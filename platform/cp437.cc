// The one CP437 to Unicode table, with the glyphs of the control range, and UTF-8 encoding.
#include "platform/cp437.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>

#include <array>

namespace platform {
namespace {

// Converts text between code page 437, Unicode code points and UTF-8, with one table indexed by
// the code page byte serving both directions. Bytes go forward by direct lookup and code points go
// back by a search, while append_utf8 does the encoding for every function here that produces
// UTF-8. The text functions pass ASCII through unchanged, control characters included, and use the
// table only beyond it. Text for people also depends on the locale, which is examined once and
// then remembered.
constexpr std::array<char16_t, 256> kToUnicode = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00h
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08h
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10h
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18h
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20h
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28h
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30h
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38h
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40h
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48h
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50h
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58h
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60h
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68h
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70h
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78h
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80h
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88h
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90h
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98h
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0h
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8h
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0h
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8h
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0h
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8h
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0h
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8h
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0h
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8h
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0h
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8h
};

}  // namespace

char32_t cp437_to_unicode(uint8_t byte) {
    return kToUnicode[byte];
}

int unicode_to_cp437(char32_t cp) {
    // Printable ASCII skips the search. 0x7F is left out because the table holds a glyph, 0x2302,
    // at that place; the control code itself is not found and gives -1, as do the codes below
    // 0x20.
    if (cp >= 0x20 && cp < 0x7F) return static_cast<int>(cp);
    // Starting at 1 means the result is never 0, so callers can treat every positive value as a
    // hit: 0x263A gives 1, and 0x20AC, which is not in the table, gives -1.
    for (int b = 1; b < 256; ++b) {
        if (kToUnicode[b] == cp) return b;
    }
    return -1;
}

// The first byte carries the length mark and the high bits, and each further byte carries six bits
// under 0x80. For 0x20AC the three parts are 2, 0x02 and 0x2C, which gives E2 82 AC.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string cp437_utf8(uint8_t byte) {
    std::string s;
    append_utf8(s, cp437_to_unicode(byte));
    return s;
}

std::u32string code_points_of_system(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<uint8_t>(text[i]);
        // The length of a UTF-8 character from its first byte; 0 for a byte that starts none.
        const size_t n = b < 0x80             ? 1
                         : (b & 0xE0) == 0xC0 ? 2
                         : (b & 0xF0) == 0xE0 ? 3
                         : (b & 0xF8) == 0xF0 ? 4
                                              : 0;
        // Only the payload bits of the first byte are kept. A length of 0 also lands in the last
        // case, but its value is never used because `whole` is then false.
        char32_t cp = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
        // The length check comes before the loop so that a character cut off by the end of the
        // text is not read past that end.
        bool whole = n != 0 && i + n <= text.size();
        for (size_t k = 1; whole && k < n; ++k) {
            const auto c = static_cast<uint8_t>(text[i + k]);
            whole = (c & 0xC0) == 0x80;
            cp = cp << 6 | (c & 0x3F);
        }
        out += whole ? cp : kNoCharacter;
        // After a failure only one byte is skipped, so the bytes behind it are looked at afresh.
        // E2 82 followed by "a" gives kNoCharacter twice and then "a", and no readable character
        // is swallowed.
        i += whole ? n : 1;
    }
    return out;
}

std::string system_from_code_points(std::u32string_view text) {
    std::string out;
    for (char32_t cp : text) append_utf8(out, cp);
    return out;
}

char cp437_shown(char32_t cp) {
    // ASCII has to bypass the search, which knows control codes only by their glyphs and would
    // turn a tab into "?".
    if (cp < 0x80) return static_cast<char>(cp);
    const int shown = unicode_to_cp437(cp);
    return shown > 0 ? static_cast<char>(shown) : '?';
}

std::string cp437_from_system(std::string_view text) {
    std::string out;
    for (char32_t cp : code_points_of_system(text)) out += cp437_shown(cp);
    return out;
}

std::string system_from_cp437(std::string_view text) {
    std::string out;
    for (char c : text) {
        const auto b = static_cast<uint8_t>(c);
        // The table would turn control bytes into glyphs, 09h into 0x25CB for example, so ASCII is
        // copied and only the upper half is looked up.
        if (b < 0x80) {
            out += c;
        } else {
            append_utf8(out, cp437_to_unicode(b));
        }
    }
    return out;
}

bool locale_is_utf8() {
    static const bool utf8 = [] {
        const char* set = std::setlocale(LC_CTYPE, "");
        // nl_langinfo describes the locale in force, so it must be asked between the two setlocale
        // calls. A null from the first means the environment's locale could not be set, and that
        // counts as not UTF-8.
        const bool yes = set != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
        std::setlocale(LC_CTYPE, "C");  // number formats and the rest stay as they were
        return yes;
    }();
    return utf8;
}

namespace {

// The length of the ASCII at the start of `s`, looked at eight bytes at a time.
size_t ascii_prefix(std::string_view s) {
    size_t i = 0;
    for (uint64_t word; i + 8 <= s.size(); i += 8) {
        // Copying into a word avoids an unaligned read. A set top bit in any of the eight bytes
        // ends this loop, and the byte loop below finds the exact place.
        std::memcpy(&word, s.data() + i, 8);
        if ((word & 0x8080808080808080u) != 0) break;
    }
    while (i < s.size() && static_cast<uint8_t>(s[i]) < 0x80) ++i;
    return i;
}

}  // namespace

void append_for_people(std::string& out, std::string_view cp437) {
    // Runs of ASCII, which both forms share, go whole; most texts are one.
    size_t i = ascii_prefix(cp437);
    // The locale is consulted only when a byte beyond ASCII exists, so plain text never triggers
    // the setlocale calls.
    if (i == cp437.size() || !locale_is_utf8()) {
        out.append(cp437);
        return;
    }
    // Each round copies the ASCII run from `begin` to `i` and then converts the one byte at `i`.
    // For "M\x81ller" it appends "M", then C3 BC, then "ller", and returns; two upper bytes in a
    // row just have an empty run between them.
    for (size_t begin = 0;;) {
        out.append(cp437.substr(begin, i - begin));
        if (i == cp437.size()) return;
        append_utf8(out, cp437_to_unicode(static_cast<uint8_t>(cp437[i])));
        begin = ++i;
        i += ascii_prefix(cp437.substr(i));
    }
}

std::string for_people(std::string_view cp437) {
    std::string out;
    append_for_people(out, cp437);
    return out;
}

}  // namespace platform
