// File names between the system's bytes and the screen's code page.
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(FileNameText, ScreenFormAndBackKeepTheBytes) {
    struct Case {
        const char* system;
        const char* screen;
    };
    const Case cases[] = {
        {"table.ktb", "table.ktb"}, {"M\xC3\xBCller", "M\x81ller"},  // ü
        {"K\xC3\xA4SE", "K\x84SE"},                                  // ä
        {"a\xE2\x82\xAC", "a?"},                                     // € is not in code page 437
        {"\xFF\xC3", "??"},                                          // bytes that form no character
        {"\xE2\x94\x80", "\xC4"},                                    // a box line
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp437_from_system(c.system), c.screen) << c.system;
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
