// Content to text: key display strings, the byte interpreter, joining of pieces and the
// reconversion check with its byte-notation fallback.
#include "keytext/content_to_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/settings.h"
#include "keytext/key_display.h"
#include "keytext/layout.h"

using namespace core;

namespace {

using namespace keytext;
using Bytes = std::vector<uint8_t>;

void set_language(int lang, int lock = -1) {
    language = static_cast<uint8_t>(lang);
    shift_lock = lock < 0 ? default_shiftlock(lang) : static_cast<uint8_t>(lock);
}

TEST(KeyDisplay, StringsPerLanguageAndLevel) {
    struct Case {
        int lang, key, level;
        const char* want;
    };
    const Case cases[] = {
        {US, 31, 0, "a"},      {US, 31, 1, "A"},        {US, 31, 2, "A"},
        {US, 2, 0, "1"},       {US, 2, 1, "!"},         {US, 2, 2, "1"},
        {US, 27, 1, "{{"},     {US, 45, 2, "||"},       {US, 15, 1, "{Backspace}"},
        {US, 14, 0, ""},       {US, 42, 0, ""},         {US, 1, 0, "`"},
        {GR, 2, 2, "!"},       {GR, 13, 0, "'"},        {GR, 22, 0, "z"},
        {SG, 22, 1, "Z"},      {SG, 22, 2, "Z"},        {SG, 28, 0, "\xFE\xF9"},
        {SG, 41, 2, "\x8E"},   {SF, 27, 2, "\xD4"},     {FR, 27, 0, "\xFE^"},
        {FR, 41, 1, "%"},      {FR, 17, 0, "a"},        {FR, 1, 1, ""},
        {IT, 29, 1, ""},       {SP, 40, 1, "\xA5"},     {SP, 29, 0, "\x87"},
        {US, 61, 0, " "},      {US, 57, 0, "{Rshift}"}, {US, 83, 0, "{Up}"},
        {US, 96, 2, "{N8}"},   {US, 123, 0, "{F12}"},   {US, 56, 0, ""},
        {US, 129, 0, "{App}"}, {US, 130, 0, ""},        {US, -1, 0, ""},
    };
    for (const Case& c : cases) {
        set_language(c.lang);
        init_keyb(0);
        EXPECT_EQ(name_of(c.key, c.level), c.want)
            << language_name(c.lang) << " key " << c.key << " level " << c.level;
    }
}

TEST(KeyDisplay, SpaceAndKeyNamesOfScanCodes) {
    set_language(US);
    init_keyb(0);
    EXPECT_EQ(name_of(61, 0), " ");
    EXPECT_EQ(name_of(61, 1), "{Space}");
    init_keyb(0x04);
    EXPECT_EQ(name_of(61, 0), "{Space}");
    init_keyb(0x08);
    EXPECT_EQ(name_of(61, 0), "{Space}");
    init_keyb(0);
    EXPECT_EQ(get_key_name(0x48), "{N8}");
    EXPECT_EQ(name_of(key_number(0x48, true), 0), "{Up}");
    EXPECT_EQ(get_key_name(0x1E), "a");
    EXPECT_EQ(get_key_name(0x9E), "");
    EXPECT_EQ(altgr_char(GR, 0x10), '@');
    EXPECT_EQ(altgr_char(FR, 0x1B), '$');
    EXPECT_EQ(altgr_char(US, 0x10), 0);
}

// The index of characters answers what a search of the display strings in key and level order
// finds first, for every character of every language.
TEST(KeyDisplay, KeyOfEachCharacter) {
    for (int lang = 0; lang < kLanguageCount; ++lang) {
        for (int ch = 0; ch < 256; ++ch) {
            int want_key = -1, want_level = -1;
            for (int k = 0; k < 56 && want_key < 0; ++k)
                for (int l = 0; l < 3 && want_key < 0; ++l)
                    if (key_display(lang, k, l) == std::string(1, static_cast<char>(ch)))
                        want_key = k, want_level = l;
            int key = -1, level = -1;
            const bool found = key_of_char(lang, static_cast<char>(ch), key, level);
            EXPECT_EQ(found, want_key >= 0) << language_name(lang) << " " << ch;
            if (found) {
                EXPECT_EQ(std::pair(key, level), std::pair(want_key, want_level)) << ch;
            }
        }
    }
    int key = -1, level = -1;
    ASSERT_TRUE(key_of_char(US, 'A', key, level));
    EXPECT_EQ(std::pair(key, level), std::pair(31, 1));
    EXPECT_FALSE(key_of_char(US, '{', key, level));  // shown as "{{"
    EXPECT_FALSE(key_of_char(kLanguageCount, 'a', key, level));
}

struct Case {
    Bytes content;
    int lang;
    uint8_t flags;
    const char* want;
};

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        set_language(c.lang);
        EXPECT_EQ(bin2ascii(c.content, c.flags), c.want)
            << language_name(c.lang) << " flags " << int(c.flags) << " first byte " << std::hex
            << (c.content.empty() ? 0 : int(c.content[0]));
    }
}

TEST(ContentToText, CharactersAndGroups) {
    check({
        {{0x1E, 0x9E}, US, 0, "a"},
        {{0x2A, 0x1E, 0x9E, 0xAA}, US, 0, "A"},
        {{0x1E, 0x9E, 0x2A, 0x30, 0xB0, 0xAA}, US, 0, "aB"},
        {{0x1D, 0x2E, 0xAE, 0x9D}, US, 0, "{Ctrl+c}"},
        {{0xE0, 0x5B, 0xE0, 0xDB}, US, 0, "{LWIN}"},
        {{0xE0, 0x1D, 0xE0, 0x9D}, US, 0, "{RCtrl}"},
        {{0x2A, 0x1A, 0x9A, 0xAA}, US, 0, "\\{"},
        {{0x2A, 0x1B, 0x9B, 0xAA}, US, 0, "\\}"},
        {{0x38, 0x4F, 0xCF, 0x50, 0xD0, 0xB8}, US, 0, "{Alt12}"},
        {{0x3B, 0xBB}, US, 0, "{F1}"},
        {{0x2A, 0x3B, 0xBB, 0xAA}, US, 0, "{Shift+F1}"},
        {{0xFE}, US, 0, "{Delay}"},
        {{0xFF}, US, 0, "{Beep}"},
        {{0xFA}, US, 0, "{ACK}"},
        {{0xE0, 0x48, 0xE0, 0xC8}, US, 0, "{Up}"},
        {{0x48, 0xC8}, US, 0, "{N8}"},
        {{0x1E, 0x9E, 0x39, 0xB9}, US, 0, "a{Space}"},
        {{}, US, 0, "{EMPTY}"},
        {{0x2B, 0xAB}, US, 0, "\\\\"},
        // After an escaped backslash a Shift group is a group: Shift cuts it for the capitals.
        {{0x2B, 0xAB, 0x2A, 0x26, 0xA6, 0x18, 0x98, 0xAA}, US, 0, "\\\\LO"},
        {{0x2B, 0xAB, 0x2A, 0x3B, 0xBB, 0xAA}, US, 0, "\\\\{Shift+F1}"},
        {{0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D}, US, 0, "{Break}"},
        {{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, US, 0, "{Pause}"},
        {{0x2A, 0x0D, 0x8D, 0xAA}, US, 0, "+"},
        {{0xE0, 0x38, 0x10, 0x90, 0xE0, 0xB8}, GR, 0, "@"},
        {{0x38, 0x50, 0xD0, 0x51, 0xD1, 0x51, 0xD1, 0xB8}, US, 0, "{Alt233}"},
        // IT has no key for the braces: their Alt codes read as the escaped characters.
        {{0x38, 0x4F, 0xCF, 0x50, 0xD0, 0x51, 0xD1, 0xB8}, IT, 0, "\\{"},
        {{0x38, 0x4F, 0xCF, 0x50, 0xD0, 0x4C, 0xCC, 0xB8}, IT, 0, "\\}"},
        {{0x38, 0x4F, 0xCF, 0x50, 0xD0, 0x51, 0xD1, 0xB8}, US, 0, "{Alt123}"},
        // An AltGr character that no key shows: the empty Shift and AltGr groups give way to
        // the character itself, which the Shift level types the same way.
        {{0xE0, 0x38, 0x10, 0x90, 0xE0, 0xB8}, GR, 0x02, "@"},
        {{0x3A, 0xBA, 0x28, 0xA8}, SG, 0, "\x8E"},
        {{0x45, 0xC5}, US, 0, "{MakeNUM}{BreakNUM}"},
        // An extended key without a name: its release is not shown, so only the press alone
        // reads as text.
        {{0xE0, 0x5E}, US, 0, "{\\xE0+\\x5E}"},
        {{0xE0, 0x5E, 0xE0, 0xDE}, US, 0, "{\\xE0}{\\x5E}{\\xE0}{\\xDE}"},
    });
}

TEST(ContentToText, DeadKeys) {
    check({
        {{0x0D, 0x8D, 0x12, 0x92}, GR, 0, "\x82"},
        {{0x2A, 0x0D, 0x8D, 0xAA, 0x12, 0x92}, GR, 0, "\x8A"},
        // The acute key alone reads as "'", which GR types otherwise: the bytes are shown.
        {{0x0D, 0x8D}, GR, 0, "{\\x0D}{\\x8D}"},
        {{0x29, 0xA9, 0x1E, 0x9E}, GR, 0, "\x83"},
        // Acute with AltGr on SG, then a capital after the AltGr release.
        {{0xE0, 0x38, 0x0C, 0x8C, 0xE0, 0xB8, 0x12, 0x92}, SG, 0, "\x82"},
        {{0xE0, 0x38, 0x0D, 0x8D, 0xE0, 0xB8, 0x2A, 0x31, 0xB1, 0xAA}, SG, 0, "\xA5"},
        // A base the accent does not compose with: the accent stands before it.
        {{0x0D, 0x8D, 0x2F, 0xAF}, GR, 0, "{\\x0D}{\\x8D}{\\x2F}{\\xAF}"},
    });
}

TEST(ContentToText, ByteNotationFallback) {
    check({
        {{0x1D, 0x9D}, US, 0, "{\\x1D}{\\x9D}"},
        {{0x9E}, US, 0, "{\\x9E}"},
        // On the Shift level the text "a" types no Shift strokes, so the bytes are shown; the
        // leading release and the trailing press come from the level and are left out.
        {{0xAA, 0x1E, 0x9E, 0x2A}, US, 0x02, "{\\x1E}{\\x9E}"},
        // On the right Shift level the release is B6, so a leading AA is no release of the
        // level: when nothing reproduces the content, every byte is shown.
        {{0xAA, 0x29}, UK, 0x01, "{\\xAA}{\\x29}"},
        // A make-only content is shown as the text whose bytes begin with it.
        {{0x1E}, US, 0, "a"},
        {{0x2A}, US, 0, "{Shift}"},
    });
    set_language(US);
    // A content of the largest size is checked in full and keeps its text.
    Bytes longest;
    for (int i = 0; i < 120; ++i) longest.insert(longest.end(), {0x1E, 0x9E});
    EXPECT_EQ(bin2ascii(longest, 0), std::string(120, 'a'));
    // The byte notation stops once the text is longer than 234 characters.
    const std::string long_text = bin2ascii(Bytes(60, 0x9E), 0);
    EXPECT_EQ(long_text.size(), 240u);
}

TEST(ContentToText, LevelModifiersOpenGroups) {
    set_language(US);
    EXPECT_EQ(vbin2ascii(Bytes{0x2E, 0xAE}, 0x04), "{Ctrl+c}");
    EXPECT_EQ(vbin2ascii(Bytes{0x1E, 0x9E}, 0x0F), "{Alt+{Ctrl+{Shift+{RShift+a}}}}");
    // A trailing press that restores the level's modifier disappears.
    EXPECT_EQ(vbin2ascii(Bytes{0x9D, 0x3B, 0xBB, 0x1D}, 0x04), "{F1}");
    EXPECT_EQ(vbin2ascii(Bytes{0x1E, 0x9E, 0x00, 0x30}, 0), "a");
    set_language(GR);
    EXPECT_EQ(vbin2ascii(Bytes{0x0D, 0x8D}, 0), "'");
    EXPECT_EQ(vbin2ascii(Bytes{0x29, 0xA9}, 0), "^");
}

TEST(ScanToText, InterpreterPieces) {
    set_language(US);
    init_keyb(0);
    struct Step {
        uint8_t b;
        const char* piece;
    };
    const Step steps[] = {
        {0x1D, "{Ctrl+"},
        {0x9D, "}"},
        {0x3A, "{MakeCAPS}"},
        {0xBA, "{BreakCAPS}"},
        {0x1E, "A"},
        {0x2A, "{Shift+"},
        {0x1E, "a"},
        {0xAA, "}"},
        {0x3A, "{MakeCAPS}"},
        {0xBA, "{BreakCAPS}"},
        {0x54, "{MakeSYS}"},
        {0xD4, "{BreakSYS}"},
        {0x55, "{\\x55}"},
        {0x59, "{\\x59}"},
        {0xD9, ""},
        {0xE1, ""},
        {0x30, "{\\xE1+\\x30}"},
        {0xE0, ""},
        {0x1D, "{RCtrl+"},
        {0xE0, ""},
        {0x1D, ""},
        {0xE0, ""},
        {0x9D, "}"},
        {0xE0, ""},
        {0x9D, ""},
        {0xE0, ""},
        {0xFF, "{Beep}"},
        {0x1E, "a"},
        {0x38, "{Alt+"},
        {0x4F, ""},
        {0x50, ""},
        {0xB8, "{Alt12}"},
        {0x38, "{Alt+"},
        {0xB8, "}"},
    };
    for (const Step& s : steps) EXPECT_EQ(scan2ascii(s.b), s.piece) << std::hex << int(s.b);
}

TEST(ScanToText, ShiftLockAndCtrlBlocksLocks) {
    set_language(FR);
    init_keyb(0);
    EXPECT_EQ(scan2ascii(0x3A), "{MakeSHIFTLOCK}");
    EXPECT_EQ(scan2ascii(0xBA), "{BreakSHIFTLOCK}");
    EXPECT_EQ(scan2ascii(0x10), "A");
    EXPECT_EQ(scan2ascii(0x36), "{RShift+");  // releases the lock
    EXPECT_EQ(scan2ascii(0xB6), "}");
    EXPECT_EQ(scan2ascii(0x10), "a");
    init_keyb(0x04);
    EXPECT_EQ(scan2ascii(0x45), "");
    EXPECT_EQ(scan2ascii(0xC5), "{BreakNUM}");
}

}  // namespace

namespace {

// The fixed display strings as listed: language ("*" for all), key, levels as hexadecimal
// bytes separated by '/', "-" for an empty string.
struct FixedListing {
    const char* langs;
    int key;
    const char* levels;
};
// clang-format off
const FixedListing kFixedListing[] = {
    {"*", 14, "-/-/-"},
    {"US", 27, "5B/7B 7B/5B"}, {"US", 45, "5C/7C/7C 7C"}, {"GR", 13, "27/60/60"},
    {"FR", 1, "FD/-/-"}, {"FR", 27, "FE 5E/FE F9/FE F9"}, {"FR", 41, "97/25/27"},
    {"UK", 27, "5B/7B 7B/5B"}, {"SG SF", 13, "FE 5E/FE 60/FE 5E"},
    {"SG SF", 28, "FE F9/21/FE F9"}, {"SG", 27, "81/8A/9A"}, {"SG", 40, "94/82/99"},
    {"SG", 41, "84/85/8E"}, {"SF", 27, "8A/81/D4"}, {"SF", 40, "82/94/90"},
    {"SF", 41, "85/84/B7"}, {"IT", 29, "97/-/97"}, {"SP", 27, "FE 60/FE 5E/FE 60"},
    {"SP", 29, "87/80/80"}, {"SP", 40, "A4/A5/A5"}, {"SP", 41, "FE 27/FE F9/FE 27"},
};
// clang-format on

std::string from_hex(const std::string& s) {
    if (s == "-") return {};
    std::string out;
    for (size_t i = 0; i < s.size(); i += 3)
        out += static_cast<char>(std::stoi(s.substr(i, 2), nullptr, 16));
    return out;
}

TEST(KeyDisplay, FixedStringsAndNamesMatchTheListings) {
    for (const FixedListing& f : kFixedListing) {
        std::vector<std::string> levels;
        std::string rest = f.levels;
        for (size_t p; (p = rest.find('/')) != std::string::npos; rest = rest.substr(p + 1))
            levels.push_back(from_hex(rest.substr(0, p)));
        levels.push_back(from_hex(rest));
        for (int lang = 0; lang < kLanguageCount; ++lang) {
            const std::string name(language_name(lang));
            if (std::string(f.langs) != "*" && std::string(f.langs).find(name) == std::string::npos)
                continue;
            for (int l = 0; l < 3; ++l)
                EXPECT_EQ(key_display(lang, f.key, l), levels[l]) << name << " key " << f.key;
        }
    }
    const std::pair<int, const char*> all_levels[] = {
        {15, "{Backspace}"}, {16, "{Tab}"}, {30, "{Caps}"}, {43, "{Return}"}, {44, "{LShift}"}};
    for (int lang = 0; lang < kLanguageCount; ++lang)
        for (const auto& [key, name] : all_levels)
            for (int l = 0; l < 3; ++l) EXPECT_EQ(key_display(lang, key, l), name);

    std::map<int, std::string> names = {
        {57, "{Rshift}"},  {58, "{Ctrl}"},    {60, "{Alt}"},    {61, " "},       {62, "{AltGr}"},
        {64, "{RCtrl}"},   {75, "{Ins}"},     {76, "{Del}"},    {79, "{Left}"},  {80, "{Home}"},
        {81, "{End}"},     {83, "{Up}"},      {84, "{Down}"},   {85, "{PgUp}"},  {86, "{PgDn}"},
        {89, "{Right}"},   {90, "{Numlock}"}, {91, "{N7}"},     {92, "{N4}"},    {93, "{N1}"},
        {95, "{Div}"},     {96, "{N8}"},      {97, "{N5}"},     {98, "{N2}"},    {99, "{N0}"},
        {100, "{Mul}"},    {101, "{N9}"},     {102, "{N6}"},    {103, "{N3}"},   {104, "{N.}"},
        {105, "{Minus}"},  {106, "{Plus}"},   {108, "{Enter}"}, {110, "{Esc}"},  {124, "{PrtSc}"},
        {125, "{Scroll}"}, {126, "{Pause}"},  {127, "{LWin}"},  {128, "{RWin}"}, {129, "{App}"}};
    for (int f = 1; f <= 12; ++f) names[111 + f] = "{F" + std::to_string(f) + "}";
    for (int key = 56; key <= 129; ++key)
        for (int lang = 0; lang < kLanguageCount; ++lang)
            EXPECT_EQ(key_display(lang, key, 0), names.count(key) ? names[key] : "") << key;
}

}  // namespace
