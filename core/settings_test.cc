#include "core/settings.h"

#include <gtest/gtest.h>

using namespace core;

TEST(Settings, StartUpValues) {
    language = 5;
    matrix_size = 7;
    reset_settings();
    EXPECT_EQ(language, 0);
    EXPECT_EQ(matrix_size, 1);
    EXPECT_EQ(default_device_mode, 0x00BF);
    EXPECT_EQ(default_repeat, 0x2C);
    EXPECT_EQ(sound_parameter[0], 0x55);
    EXPECT_EQ(hotkey[2], 0x54);
}

TEST(Settings, StringsKeepTheirTerminator) {
    std::array<uint8_t, 5> s{};
    set_c_string(s, "ab");
    EXPECT_EQ(c_string(s), "ab");
    set_c_string(s, "abcdefg");  // cut to four characters and the terminator
    EXPECT_EQ(c_string(s), "abcd");
    EXPECT_EQ(s[4], 0);
    set_c_string(s, std::string_view("x\0yz", 4));  // up to a zero in the text
    EXPECT_EQ(c_string(s), "x");
    EXPECT_EQ(s[2], 0);
    s = {'a', 'b', 'c', 'd', 'e'};  // a string without its terminator reads short of its end
    EXPECT_EQ(c_string(s), "abcd");
}
