// File names between the system's bytes and the screen's code page.
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(FileNameText, ScreenFormCharactersAndBackKeepTheBytes) {
    struct Case {
        const char* system;
        const char* screen;
        std::u32string_view characters;
    };
    const Case cases[] = {
        {"table.ktb", "table.ktb", U"table.ktb"},
        {"M\xC3\xBCller", "M\x81ller", U"M\u00FCller"},  // ü
        {"K\xC3\xA4SE", "K\x84SE", U"K\u00E4SE"},        // ä
        {"a\xE2\x82\xAC", "a?", U"a\u20AC"},             // € is not in code page 437
        {"\xE6\x97\xA5\xE6\x9C\xAC", "??", U"\u65E5\u672C"},
        {"\xF0\x9F\x98\x80.ktb", "?.ktb", U"\U0001F600.ktb"},
        {"\xFF\xC3", "??", U"\uFFFD\uFFFD"},  // bytes that form no character
        {"\xE2\x94\x80", "\xC4", U"\u2500"},  // a box line
        {"tab\tx", "tab\tx", U"tab\tx"},      // control characters as they are
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp437_from_system(c.system), c.screen) << c.system;
        const std::u32string characters = code_points_of_system(c.system);
        EXPECT_EQ(characters, c.characters) << c.system;
        std::string shown;
        for (char32_t cp : characters) shown += cp437_shown(cp);
        EXPECT_EQ(shown, c.screen) << c.system;
        if (c.characters.find(kNoCharacter) == std::u32string_view::npos) {
            EXPECT_EQ(system_from_code_points(characters), c.system);
        }
    }
    // What is typed on the screen comes back as the terminal sent it, never in the code page.
    EXPECT_EQ(system_from_cp437("M\x81ller"), "M\xC3\xBCller");
    EXPECT_EQ(system_from_cp437("plain"), "plain");
}

TEST(TextForPeople, AppendsTheLocalesFormBehindWhatIsThere) {
    // The locale's form: UTF-8 in a UTF-8 locale, the code page's bytes in any other.
    for (const char* text : {"", "plain", "\x81", "M\x81ller", "\x81\x84", "ab\x81", "\x81-b"}) {
        const std::string want = locale_is_utf8() ? system_from_cp437(text) : text;
        std::string out = "x:";
        append_for_people(out, text);
        EXPECT_EQ(out, "x:" + want) << text;
        EXPECT_EQ(for_people(text), want) << text;
    }
}

}  // namespace
}  // namespace platform
