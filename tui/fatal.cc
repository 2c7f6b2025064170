// The fatal-error exit, the timer, the beep and the range helper.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/console.h"
#include "tui/console_bios.h"
#include "tui/frame.h"
#include "tui/keys.h"
#include "tui/mouse.h"

namespace tui {
namespace {

// Writes text straight into the video buffer, as the console output of the error box does.
void console_text(int row, int col, const char* text, uint8_t attr) {
    // Rows and columns count from 1. The loop stops at the right edge and the inner test drops
    // cells outside the screen, so a box on a small console is clipped.
    platform::Console& con = platform::console();
    for (int i = 0; text[i] && col + i <= con.cols(); ++i) {
        if (row >= 1 && row <= con.rows() && col + i >= 1) {
            con.cell(row, col + i) = platform::Cell{static_cast<uint8_t>(text[i]), attr};
        }
    }
}

}  // namespace

int clamp_to_range(int value, int low, int high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

int wait_timer(int32_t& timer, int hundredths) {
    int32_t now = dos_time_of_day();
    // Zero hundredths starts the timer; later calls return 1 while the time is still running and 0
    // once it is over.
    if (hundredths == 0) {
        timer = now;
        return 0;
    }
    // The clock restarts at midnight, so a day of hundredths is added: started at 8,639,990 and
    // read at 5, the elapsed time is 8,640,005 - 8,639,990 = 15.
    if (timer > now) now += 8'640'000;
    return now - timer < hundredths ? 1 : 0;
}

int sound_bell() {
    if (parameter & kParBeep) {
        platform::console().bell();
        platform::sleep_us(70'000);
    }
    return 0;
}

int fatal_error(int code) {
    if (code == 0) return 0;
    if (code != 113) wait_key(kKeyWaitRemove, nullptr);
    int bx = 0, cx = 0, dx = 0;
    mouse_driver(2, &bx, &cx, &dx);
    bios_show_cursor(0);

    platform::Console& con = platform::console();
    constexpr uint8_t kAttr = 0x4F;
    for (int r = 10; r <= std::min(16, con.rows()); ++r) {
        for (int c = 20; c <= std::min(60, con.cols()); ++c) {
            con.cell(r, c) = platform::Cell{' ', kAttr};
        }
    }
    char line[64];
    std::snprintf(line, sizeof line, "Fatal error %d", code);
    line[38] = 0;
    const int len = static_cast<int>(std::strlen(line));
    // Centred in the 41 columns from 20 to 60: "Fatal error 155" has 15 characters and starts at
    // 20 + 26 / 2 = 33.
    console_text(12, 20 + (41 - len) / 2, line, kAttr);
    console_text(14, 22, "Can't continue. Press <ESC> to exit.", kAttr);
    // Keys other than Esc are read and dropped. The function does not return for a nonzero code,
    // so callers need no error path after it.
    while ((bios_read_key() & 0xFF) != 27) {
    }
    bios_show_cursor(1);
    std::exit(code);
}

}  // namespace tui
