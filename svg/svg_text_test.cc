#include "svg/svg_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SvgText, EscapesMarkupAndQuotes) {
    EXPECT_EQ(svg::xml_escaped("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
    EXPECT_EQ(svg::xml_escaped("&amp;"), "&amp;amp;");
    EXPECT_EQ(svg::xml_escaped("plain \xC3\xA9"), "plain \xC3\xA9");
}

TEST(SvgText, CodePage437BecomesUtf8) {
    EXPECT_EQ(svg::utf8_from_cp437("Stra\xE1"
                                   "e \x82"),
              "Stra\xC3\x9F"
              "e \xC3\xA9");
    // Control bytes are drawn as their glyphs, never as controls XML forbids.
    EXPECT_EQ(svg::utf8_from_cp437(std::string("\x01\x7F", 2)), "\xE2\x98\xBA\xE2\x8C\x82");
}

TEST(SvgText, FileNamesBecomeValidUtf8) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"t\xC3\xA9.kts", "t\xC3\xA9.kts"},                          // valid UTF-8 stays
        {"t\xFF.kts", "t\xEF\xBF\xBD.kts"},                          // a stray byte
        {"t\xC3", "t\xEF\xBF\xBD"},                                  // a cut sequence
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                    // an overlong form
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},    // a surrogate
        {std::string("a\x01\x1B", 3), "a\xEF\xBF\xBD\xEF\xBF\xBD"},  // controls
        {"\xC2\x85", "\xEF\xBF\xBD"},                                // a C1 control
    };
    for (const Case& c : cases) EXPECT_EQ(svg::utf8_for_xml(c.in), c.out) << c.in;
}

TEST(SvgText, ShortensByCodePointsWithAnEllipsis) {
    EXPECT_EQ(svg::shortened("abc", 3), "abc");
    EXPECT_EQ(svg::shortened("abcd", 3), "ab\xE2\x80\xA6");
    // A character of two bytes is one code point and never cut in half.
    EXPECT_EQ(svg::shortened("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xE2\x80\xA6");
    EXPECT_EQ(svg::shortened("abc", 0), "");
    EXPECT_EQ(svg::code_points("a\xC3\xA9\xE2\x80\xA6"), 3u);
}

TEST(SvgText, NumbersWithoutTrailingZeros) {
    EXPECT_EQ(svg::number(12.5), "12.5");
    EXPECT_EQ(svg::number(3), "3");
    EXPECT_EQ(svg::number(0.004), "0");
    EXPECT_EQ(svg::number(-0.001), "0");
    EXPECT_EQ(svg::number(19.049), "19.05");
}

}  // namespace
