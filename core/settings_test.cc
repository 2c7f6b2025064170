#include "core/settings.h"

#include <gtest/gtest.h>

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
