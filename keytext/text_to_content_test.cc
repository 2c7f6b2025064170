// Text to key content: typing characters, brace groups, modifier actions, make-only,
// cancellation of needless strokes, ASCII content and output limits.
#include "keytext/text_to_content.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "keytext/layout.h"

using namespace core;

using namespace keytext;

namespace {

using Bytes = std::vector<uint8_t>;

struct Result {
    Bytes bytes;
    int consumed;
};

Result convert(std::string_view text, int lang = keytext::US, uint8_t m = 0, bool make_only = false,
               int lock = -1) {
    language = static_cast<uint8_t>(lang);
    shift_lock = lock < 0 ? keytext::default_shiftlock(lang) : static_cast<uint8_t>(lock);
    uint8_t out[240];
    const int n = text_to_scan_codes(out, text, sizeof out, m, make_only);
    Result r{{}, n};
    for (int i = 0; out[i] != 0; ++i) r.bytes.push_back(out[i]);
    return r;
}

struct Case {
    const char* text;
    int lang;
    uint8_t m;
    bool make_only;
    Bytes want;
    int lock = -1;
};

void check(const Case& c) {
    const Result r = convert(c.text, c.lang, c.m, c.make_only, c.lock);
    EXPECT_EQ(r.bytes, c.want) << "text '" << c.text << "' lang " << c.lang << " m " << int(c.m)
                               << " make-only " << c.make_only;
    EXPECT_EQ(r.consumed, static_cast<int>(std::string_view(c.text).size())) << c.text;
}

using keytext::FR;
using keytext::GR;
using keytext::IT;
using keytext::SG;
using keytext::SP;
using keytext::US;

TEST(TextToContent, TypingCharacters) {
    const Case cases[] = {
        {"a", US, 0, false, {0x1E, 0x9E}},
        {"A", US, 0, false, {0x2A, 0x1E, 0x9E, 0xAA}},
        {"aB", US, 0, false, {0x1E, 0x9E, 0x2A, 0x30, 0xB0, 0xAA}},
        {"Ab", US, 0, false, {0x2A, 0x1E, 0x9E, 0xAA, 0x30, 0xB0}},
        // Under a held Shift level the letters are typed without Shift strokes.
        {"ab", US, 0x02, false, {0x1E, 0x9E, 0x30, 0xB0}},
        // Caps lock on: lower case needs Shift, upper case does not.
        {"aA", US, 0x40, false, {0x2A, 0x1E, 0x9E, 0xAA, 0x1E, 0x9E}},
        {"!", US, 0, false, {0x2A, 0x02, 0x82, 0xAA}},
        {"\x82", GR, 0, false, {0x0D, 0x8D, 0x12, 0x92}},
        // Grave on GR: the dead key needs Shift, the letter does not.
        {"\x8A", GR, 0, false, {0x2A, 0x0D, 0x8D, 0xAA, 0x12, 0x92}},
        {"@", GR, 0, false, {0xE0, 0x38, 0x10, 0x90, 0xE0, 0xB8}},
        {"z", GR, 0, false, {0x15, 0x95}},
        {"a", FR, 0, false, {0x10, 0x90}},
        // A character without a key is typed as its Alt code on the keypad.
        {"\xE9", US, 0, false, {0x38, 0x50, 0xD0, 0x51, 0xD1, 0x51, 0xD1, 0xB8}},
        {"\\{", IT, 0, false, {0x38, 0x4F, 0xCF, 0x50, 0xD0, 0x51, 0xD1, 0xB8}},
        // SG: Ä is typed with caps lock switched on, and caps lock stays on at the end.
        {"\x8E", SG, 0, false, {0x3A, 0xBA, 0x28, 0xA8}},
        // Before the next plain character the conversion switches caps lock off again.
        {"\x8E"
         "1",
         SG,
         0,
         false,
         {0x3A, 0xBA, 0x28, 0xA8, 0x3A, 0xBA, 0x02, 0x82}},
        // Shift lock (FR default): an upper-case letter is typed under the lock if it is on,
        // and a Shift stroke releases the lock for a lower-case one.
        {"A", FR, 0x40, false, {0x10, 0x90}},
        {"a", FR, 0x40, false, {0x36, 0xB6, 0x10, 0x90}},
        {"+", US, 0, false, {0x2A, 0x0D, 0x8D, 0xAA}},
        {"}", US, 0, false, {0x2A, 0x1B, 0x9B, 0xAA}},
        {" ", US, 0, false, {0x39, 0xB9}},
    };
    for (const Case& c : cases) check(c);
}

TEST(TextToContent, EscapesOutsideAndInsideGroups) {
    const Case cases[] = {
        {"\\+", US, 0, false, {0x2A, 0x0D, 0x8D, 0xAA}},
        {"\\\\", US, 0, false, {0x2B, 0xAB}},
        {"\\{", US, 0, false, {0x2A, 0x1A, 0x9A, 0xAA}},
        // \x outside a group types the characters themselves.
        {"\\x41", US, 0, false, {0x2B, 0xAB, 0x2D, 0xAD, 0x05, 0x85, 0x02, 0x82}},
        {"\\q", US, 0, false, {0x2B, 0xAB, 0x10, 0x90}},
        {"a\\", US, 0, false, {0x1E, 0x9E, 0x2B, 0xAB}},
        {"{\\x1E}", US, 0, false, {0x1E}},
        {"{\\xe0+\\x48}", US, 0, false, {0xE0, 0x48}},
        // A raw byte that presses a modifier is released when the group closes.
        {"{\\xe0+\\x5b}", US, 0, false, {0xE0, 0x5B, 0xE0, 0xDB}},
        // A single hexadecimal digit is consumed without output.
        {"{\\x1}", US, 0, false, {}},
    };
    for (const Case& c : cases) check(c);
}

TEST(TextToContent, BraceGroupsAndKeyNames) {
    const Case cases[] = {
        {"{CTRL+c}", US, 0, false, {0x1D, 0x2E, 0xAE, 0x9D}},
        {"{ctrl+c}", US, 0, false, {0x1D, 0x2E, 0xAE, 0x9D}},
        {"{ALT65}", US, 0, false, {0x38, 0x4D, 0xCD, 0x4C, 0xCC, 0xB8}},
        {"{F1}", US, 0, false, {0x3B, 0xBB}},
        {"{SHIFT+F1}", US, 0, false, {0x2A, 0x3B, 0xBB, 0xAA}},
        {"{FS1}", US, 0, false, {0x2A, 0x3B, 0xBB, 0xAA}},
        {"{CTRL+PAUSE}", US, 0, false, {0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D}},
        {"{PAUSE}", US, 0, false, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
        {"{UP}", US, 0, false, {0xE0, 0x48, 0xE0, 0xC8}},
        {"{LWIN}", US, 0, false, {0xE0, 0x5B, 0xE0, 0xDB}},
        {"{RCTRL}", US, 0, false, {0xE0, 0x1D, 0xE0, 0x9D}},
        {"{ALTGR+q}", GR, 0, false, {0xE0, 0x38, 0x10, 0x90, 0xE0, 0xB8}},
        {"{CTRL++}", US, 0, false, {0x1D, 0x2A, 0x0D, 0x8D, 0xAA, 0x9D}},
        {"{BEEP}{DELAY}", US, 0, false, {0xFF, 0xFE}},
        {"{EMPTY}", US, 0, false, {}},
        {"{RESET}", US, 0, false, {0x1D, 0x38, 0x53, 0xD3, 0xB8, 0x9D}},
        {"{NUL}", US, 0, false, {0x1D, 0x03, 0x83, 0x9D}},
        // Nested groups release what the inner group pressed when it closes.
        {"{CTRL+{SHIFT+a}b}", US, 0, false, {0x1D, 0x2A, 0x1E, 0x9E, 0xAA, 0x30, 0xB0, 0x9D}},
        // A key name first in the text releases the level's own Shift and restores it at the end.
        {"{F1}", US, 0x02, false, {0xAA, 0x3B, 0xBB, 0x2A}},
        // Only the first item of the text does that: after a raw byte item the Shift it pressed
        // stays down for F1.
        {"{\\x2A+F1}", US, 0, false, {0x2A, 0x3B, 0xBB, 0xAA}},
        // '+' and '}' outside groups are ordinary characters.
        {"a}", US, 0, false, {0x1E, 0x9E, 0x2A, 0x1B, 0x9B, 0xAA}},
        // The keypad digit whatever Num Lock: Shift is pressed only when Num Lock is off.
        {"{#5}", US, 0, false, {0x2A, 0x4C, 0xCC, 0xAA}},
        {"{#5}", US, 0x20, false, {0x4C, 0xCC}},
        // One Shift alone does not change how a letter is typed; Ctrl does.
        {"{SHIFT+a}", US, 0, false, {0x1E, 0x9E}},
        // An unclosed group is closed at the end.
        {"{CTRL+a", US, 0, false, {0x1D, 0x1E, 0x9E, 0x9D}},
    };
    for (const Case& c : cases) check(c);
}

TEST(TextToContent, MakeOnly) {
    const Case cases[] = {
        {"{F1}", US, 0, true, {0x3B}},
        {"{SHIFT}", US, 0, true, {0x2A}},
        {"{RCTRL}", US, 0, true, {0xE0, 0x1D}},
        {"{HOME}", US, 0, true, {0xE0, 0x47}},
        {"{PAUSE}", US, 0, true, {0xE1, 0x1D, 0x45}},
        {"{BREAKSHIFT}", US, 0, true, {}},
        {"{BEEP}{LED_ON}{NO_DATA}", US, 0, true, {}},
        {"{\\x9E}", US, 0, true, {0x9E}},
        {"a", US, 0, true, {0x1E}},
        {"A", US, 0, true, {0x1E}},
        // The Alt-code path is not affected.
        {"\xE9", US, 0, true, {0x38, 0x50, 0xD0, 0x51, 0xD1, 0x51, 0xD1, 0xB8}},
    };
    for (const Case& c : cases) check(c);
}

TEST(TextToContent, CancellationOfNeedlessStrokes) {
    const Case cases[] = {
        // The Shift released before the group and pressed again in it cancel out (AA 2A AA
        // leaves AA).
        {"A{SHIFT+b}", US, 0, false, {0x2A, 0x1E, 0x9E, 0xAA, 0x30, 0xB0}},
        // In shift-lock mode the Shift stroke that releases the lock stays.
        {"{SHIFTLOCK}a", FR, 0, false, {0x3A, 0xBA, 0x36, 0xB6, 0x10, 0x90}},
        {"{SHIFTLOCK}a", US, 0, false, {0x3A, 0xBA, 0x36, 0xB6, 0x1E, 0x9E}, 1},
        // In caps-lock mode a Shift pressed and released for nothing goes.
        {"{MAKESHIFT}a", US, 0, false, {0x1E, 0x9E}},
        {"{SHIFT}", US, 0, false, {}},
        {"{CTRL}", US, 0, false, {}},
        // E0 2A is not a Shift stroke and stays.
        {"{E0SHIFT}", US, 0, false, {0xE0, 0x2A, 0xE0, 0xAA}},
    };
    for (const Case& c : cases) check(c);
}

TEST(TextToContent, StopsAtFaults) {
    struct Stop {
        const char* text;
        int consumed;
        Bytes want;
    };
    const Stop cases[] = {
        {"{XYZ}", 1, {}},
        {"a{XYZ}b", 2, {0x1E, 0x9E}},
        {"{CTRL+XYZ}", 6, {0x1D, 0x9D}},
        {"{\\q}", 1, {}},
        {"{\\", 1, {}},
        {"{\\x}", 1, {}},
        {"{ALT6x}", 1, {0x38, 0x4D, 0xCD, 0xB8}},
    };
    for (const Stop& c : cases) {
        const Result r = convert(c.text);
        EXPECT_EQ(r.consumed, c.consumed) << c.text;
        // Ctrl pressed and released directly cancels out.
        Bytes want = c.want;
        if (std::string_view(c.text) == "{CTRL+XYZ}") want = {};
        EXPECT_EQ(r.bytes, want) << c.text;
    }
}

TEST(TextToContent, OutputLimitIsRespected) {
    language = US;
    shift_lock = 0;
    uint8_t out[8];
    std::fill(std::begin(out), std::end(out), 0xCC);
    // Four characters need 16 bytes; only out_size - 1 fit, and the rest is dropped.
    EXPECT_EQ(text_to_scan_codes(out, "AAAA", 5, 0, false), 4);
    EXPECT_EQ(Bytes(out, out + 5), (Bytes{0x2A, 0x1E, 0x9E, 0x1E, 0}));
    EXPECT_EQ(out[5], 0xCC);
    EXPECT_EQ(text_to_scan_codes(out, "a", 1, 0, false), 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(text_to_scan_codes(out, "a", 0, 0, false), 1);
    EXPECT_EQ(out[0], 0);
}

TEST(AsciiContent, TextToCharacters) {
    struct AsciiCase {
        const char* text;
        int consumed;
        Bytes want;
    };
    const AsciiCase cases[] = {
        {"{CTRL+A}x{CR}", 13, {0x01, 0x78, 0x0D}},
        {"{{", 2, {0x7B}},
        {"{", 0, {}},
        {"ab{}", 2, {'a', 'b'}},
        {"{+}", 0, {}},
        {"{shift+a}{ctrl+[}", 17, {'A', 0x1B}},
        {"{SHIFT+ab}", 0, {}},
        {"{SHIFT+}", 0, {}},
        {"{esc}{Tab}{HT}{LF}{LINEFEED}{DEL}{BS}{BACKSPACE}{ENTER}{RETURN}",
         63,
         {0x1B, 9, 9, 0x0A, 0x0A, 0x7F, 8, 8, 0x0D, 0x0D}},
        {"x{NOPE}", 1, {'x'}},
        {"x{ESC", 1, {'x'}},
        {"{CTRL+@}z", 9, {'z'}},
    };
    for (const AsciiCase& c : cases) {
        uint8_t out[64];
        const int n = ascii_string_to_bin(out, c.text, sizeof out);
        EXPECT_EQ(n, c.consumed) << c.text;
        EXPECT_EQ(Bytes(out, out + strlen(reinterpret_cast<char*>(out))), c.want) << c.text;
    }
    uint8_t small[3];
    EXPECT_EQ(ascii_string_to_bin(small, "abcdef", 3), 6);
    EXPECT_EQ(Bytes(small, small + 3), (Bytes{'a', 'b', 0}));
}

TEST(AsciiContent, CharactersToText) {
    const Bytes content = {0xFE, 0xFF, 0xFB, 0xFC, 0xFD, 0x08, 0x09, 0x0A, 0x0D,
                           0x7F, 0x01, 0x1B, 'a',  '{',  0x82, 0,    'z'};
    EXPECT_EQ(bin_to_ascii_string(content),
              "{Delay}{Delay}{NO_DATA}{LED_ON}{LED_OFF}{BS}{Tab}{LF}{CR}{Del}{Ctrl+A}{Ctrl+[}a{{"
              "\x82");
    // Display text of characters converts back to the same characters.
    const Bytes chars = {'x', '{', 0x01, 0x0D, 0x09, 0x7F, 0x1B, 'Q', 0xE1};
    const std::string text = bin_to_ascii_string(chars);
    uint8_t out[64];
    EXPECT_EQ(ascii_string_to_bin(out, text, sizeof out), static_cast<int>(text.size()));
    EXPECT_EQ(Bytes(out, out + chars.size() + 1),
              (Bytes{'x', '{', 1, 0x0D, 9, 0x7F, 0x1B, 'Q', 0xE1, 0}));
}

}  // namespace
