// Shared fixture for the library's tests: a headless 25x80 console, a fake clock and a freshly
// reset library.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/headless_console.h"
#include "testing/tui_reset.h"
#include "tui/frame.h"

namespace tui {

class TuiTest : public ::testing::Test {
  protected:
    explicit TuiTest(int rows = 25, int cols = 80) : con(rows, cols) {}
    void SetUp() override {
        platform::set_clock(&clock);
        platform::set_console(&con);
        reset_library();
    }
    void TearDown() override {
        platform::set_console(nullptr);
        platform::set_clock(nullptr);
    }
    // Opens a frame and returns its handle.
    int open(int row, int col, int height, int width, uint8_t flags = 0,
             const char* title = nullptr, uint8_t text = 0x17, uint8_t border = 0x1F) {
        FrameDescriptor d;
        d.row = static_cast<int16_t>(row);
        d.column = static_cast<int16_t>(col);
        d.height = static_cast<uint8_t>(height);
        d.width = static_cast<uint8_t>(width);
        d.text_attr = text;
        d.border_attr = border;
        d.flags = flags;
        d.title = title;
        return _frame(kOpOpen, &d, 0);
    }
    platform::FakeClock clock;
    platform::HeadlessConsole con;
};

// Runs the statements in a child that must end with fatal error `code` (Esc is scripted for
// the error box).
#define EXPECT_FATAL(code, ...)                    \
    do {                                           \
        auto fatal_body_ = [&]() { __VA_ARGS__; }; \
        EXPECT_EXIT(                               \
            {                                      \
                con.key(0x011B);                   \
                fatal_body_();                     \
                std::exit(0);                      \
            },                                     \
            ::testing::ExitedWithCode(code), "");  \
    } while (0)

}  // namespace tui
