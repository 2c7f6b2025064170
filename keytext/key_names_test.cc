// The key-name tables against their listing, row by row.
#include "keytext/key_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keytext {
namespace {

// Spells out the expected key-name table in code and compares it with the real one. listing
// generates the rows in table order, and the first test looks up each name and requires its index
// to equal the row number, besides equal action and codes. A new table entry therefore needs a row
// at the same position. The second test checks a selection of ASCII names.
struct Row {
    std::string name;
    int action;
    std::vector<uint8_t> codes;
};

std::vector<Row> listing() {
    std::vector<Row> rows;
    const char* mods[] = {"SHIFT", "RSHIFT", "CTRL", "RCTRL", "ALT",
                          "ALTGR", "LWIN",   "RWIN", "APP",   "E0SHIFT"};
    // Parallel to mods. The values do not simply count up: APP has 29 and E0SHIFT 28.
    const int press[] = {20, 21, 22, 23, 24, 25, 26, 27, 29, 28};
    const std::vector<uint8_t> makes[] = {{0x2A},       {0x36},       {0x1D},       {0xE0, 0x1D},
                                          {0x38},       {0xE0, 0x38}, {0xE0, 0x5B}, {0xE0, 0x5C},
                                          {0xE0, 0x5D}, {0xE0, 0x2A}};
    // The first thirty rows are three blocks of ten in the same modifier order, which is what
    // kMakeOffset relies on: SHIFT is 0, MAKESHIFT 10 and BREAKSHIFT 20.
    for (int i = 0; i < 10; ++i) rows.push_back({mods[i], press[i], {}});
    for (int i = 0; i < 10; ++i) rows.push_back({std::string("MAKE") + mods[i], 0, makes[i]});
    for (int i = 0; i < 10; ++i) {
        std::vector<uint8_t> b = makes[i];
        // Only the last byte takes the release bit, so a prefix stays as it is: E0 1D becomes E0
        // 9D.
        b.back() |= 0x80;
        rows.push_back({std::string("BREAK") + mods[i], 0, b});
    }
    // This row has index 30, the value of kFirstKeyEntry.
    rows.push_back({"NORMAL", 1, {}});
    rows.push_back({"SPACE", 0, {0x39, 0xB9}});
    // The codes run on from 0x3B to 0x44 for F1 to F10, but F11 and F12 are 0x57 and 0x58, so they
    // are listed rather than computed.
    const uint8_t fkeys[] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40,
                             0x41, 0x42, 0x43, 0x44, 0x57, 0x58};
    // The prefixes FS, FC and FA reuse the actions of SHIFT, CTRL and ALT: FS1 is action 20 with
    // codes 3B BB.
    for (auto [prefix, action] : {std::pair{"F", 0}, {"FS", 20}, {"FC", 22}, {"FA", 24}})
        for (int f = 0; f < 12; ++f)
            rows.push_back({prefix + std::to_string(f + 1),
                            action,
                            {fkeys[f], static_cast<uint8_t>(fkeys[f] | 0x80)}});
    // Indexed by digit: N7 takes pad[7] = 0x47 and gives 47 C7.
    const uint8_t pad[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    // The '#' names emit the same codes as the N names and differ only in their action.
    for (auto [prefix, action] : {std::pair{"N", 0}, {"#", 8}}) {
        rows.push_back({std::string(prefix) + ".", action, {0x53, 0xD3}});
        rows.push_back({std::string(prefix) + ",", action, {0x53, 0xD3}});
        for (int d = 0; d < 10; ++d)
            rows.push_back({prefix + std::to_string(d),
                            action,
                            {pad[d], static_cast<uint8_t>(pad[d] | 0x80)}});
    }
    // Press and release each carry their own E0: 0x52 gives E0 52 E0 D2.
    auto ext = [](uint8_t c) { return std::vector<uint8_t>{0xE0, c, 0xE0, uint8_t(c | 0x80)}; };
    rows.push_back({"BACKSPACE", 0, {0x0E, 0x8E}});
    rows.push_back({"BS", 0, {0x0E, 0x8E}});
    // With six codes this row fills the codes array of KeyName completely.
    rows.push_back({"PAUSE", 1, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}});
    rows.push_back({"BREAK", 3, ext(0x46)});
    for (auto [n, c] : {std::pair{"INS", 0x52},
                        {"DEL", 0x53},
                        {"PGUP", 0x49},
                        {"PGDN", 0x51},
                        {"HOME", 0x47},
                        {"END", 0x4F}})
        rows.push_back({n, 0, ext(static_cast<uint8_t>(c))});
    // SYS, like MAKESYS, holds the press alone, while NUMLOCK, SCROLL and CAPS hold press and
    // release.
    rows.insert(rows.end(), {{"SYS", 0, {0x54}},
                             {"MAKESYS", 0, {0x54}},
                             {"BREAKSYS", 0, {0xD4}},
                             {"NUMLOCK", 0, {0x45, 0xC5}},
                             {"NUM", 0, {0x45, 0xC5}},
                             {"MAKENUM", 0, {0x45}},
                             {"BREAKNUM", 0, {0xC5}},
                             {"SCROLL-LOCK", 0, {0x46, 0xC6}},
                             {"SCROLL", 0, {0x46, 0xC6}},
                             {"MAKESCROLL", 0, {0x46}},
                             {"BREAKSCROLL", 0, {0xC6}},
                             {"SHIFTLOCK", 0, {0x3A, 0xBA}},
                             {"CAPSLOCK", 0, {0x3A, 0xBA}},
                             {"CAPS", 0, {0x3A, 0xBA}},
                             {"MAKESHIFTLOCK", 0, {0x3A}},
                             {"MAKECAPS", 0, {0x3A}},
                             {"BREAKSHIFTLOCK", 0, {0xBA}},
                             {"BREAKCAPS", 0, {0xBA}},
                             {"PRTSC", 0, ext(0x37)},
                             {"ESC", 0, {0x01, 0x81}},
                             {"TAB", 0, {0x0F, 0x8F}}});
    // These are the keypad codes of N4, N6, N8 and N2 with the E0 prefix; the prefix alone tells
    // the keys apart.
    for (auto [n, c] : {std::pair{"LEFT", 0x4B}, {"RIGHT", 0x4D}, {"UP", 0x48}, {"DOWN", 0x50}})
        rows.push_back({n, 0, ext(static_cast<uint8_t>(c))});
    // RETURN and ENTER differ only by the E0 prefix. EMPTY has neither action nor codes, so it is
    // a known name that emits nothing.
    rows.insert(rows.end(), {{"RETURN", 0, {0x1C, 0x9C}},
                             {"ENTER", 0, ext(0x1C)},
                             {"PLUS", 0, {0x4E, 0xCE}},
                             {"MINUS", 0, {0x4A, 0xCA}},
                             {"STAR", 0, {0x37, 0xB7}},
                             {"MUL", 0, {0x37, 0xB7}},
                             {"DIV", 0, ext(0x35)},
                             {"BEEP", 0, {0xFF}},
                             {"DELAY", 0, {0xFE}},
                             {"LED_ON", 0, {0xFC}},
                             {"LED_OFF", 0, {0xFD}},
                             {"NO_DATA", 0, {0xFB}},
                             {"RESET", 3, {0x38, 0x53, 0xD3, 0xB8}},
                             {"NUL", 3, {0x03, 0x83}},
                             {"EMPTY", 0, {}}});
    return rows;
}

TEST(KeyNames, EveryEntryMatchesTheListing) {
    const std::vector<Row> rows = listing();
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const int index = find_key_name(r.name);
        // Has to abort the test, because key_name_entry would otherwise be called with -1.
        ASSERT_GE(index, 0) << r.name;
        EXPECT_EQ(index, static_cast<int>(i)) << r.name;
        const KeyName& k = key_name_entry(index);
        EXPECT_EQ(k.action, r.action) << r.name;
        // Only the first count codes are compared; the array has a fixed size of six.
        EXPECT_EQ(std::vector<uint8_t>(k.codes.begin(), k.codes.begin() + k.count), r.codes)
            << r.name;
    }
    EXPECT_EQ(find_key_name("NOPE"), -1);
    EXPECT_EQ(find_key_name("shift"), -1);  // callers upper-case first
    EXPECT_EQ(find_key_name("F13"), -1);
}

// SHIFT has no byte here because ASCII_String_to_BIN handles SHIFT and CTRL itself before it looks
// up a name.
TEST(KeyNames, AsciiNames) {
    const std::pair<const char*, int> cases[] = {
        {"BACKSPACE", 0x08}, {"BS", 0x08},    {"ESC", 0x1B}, {"TAB", 0x09},      {"HT", 0x09},
        {"RETURN", 0x0D},    {"ENTER", 0x0D}, {"CR", 0x0D},  {"LINEFEED", 0x0A}, {"LF", 0x0A},
        {"DEL", 0x7F},       {"SHIFT", -1},   {"F1", -1},
    };
    for (const auto& [name, byte] : cases) EXPECT_EQ(find_ascii_name(name), byte) << name;
}

}  // namespace
}  // namespace keytext
