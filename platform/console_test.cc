// Tests of the console's keyboard buffer order, the mouse driver state and scripted time.
#include "platform/console.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/headless_console.h"

namespace platform {
namespace {

// Scripts input into a headless console and checks what the console hands back: the order of keys,
// shift changes and mouse reports, the driver's press and release counts, and where timed waits
// leave the clock. An event behind another kind stays hidden until the one at the head is taken,
// which is why shift_flags or mouse_step runs before the next key shows. Tests that depend on time
// install a FakeClock first, so waiting moves scripted time.
TEST(Console, KeysFlagsAndMouseStayInOrder) {
    FakeClock clock;
    ScopedClock scope(clock);
    HeadlessConsole con;
    con.flags(kScrollLock);
    con.key(0x48E0, kLeftShift);
    con.mouse(3, 4, 1);
    con.key(0x011B);
    EXPECT_FALSE(con.key_waiting());  // a shift change comes first
    EXPECT_EQ(con.shift_flags(), kScrollLock);
    EXPECT_TRUE(con.key_waiting());
    EXPECT_EQ(con.shift_flags(), kLeftShift);
    EXPECT_EQ(con.read_key(), 0x48E0);
    EXPECT_EQ(con.shift_flags(), kScrollLock);
    EXPECT_FALSE(con.key_waiting());  // the mouse report comes first
    EXPECT_TRUE(con.mouse_step());
    EXPECT_TRUE(con.key_waiting());
    EXPECT_EQ(con.read_key(), 0x011B);
}

TEST(Console, MouseDriverCountsPressesAndReleases) {
    FakeClock clock;
    ScopedClock scope(clock);
    HeadlessConsole con;
    int bx = 0, cx = 0, dx = 0;
    EXPECT_EQ(con.mouse_call(0, bx, cx, dx), 0xFFFF);
    con.mouse(5, 11, 1);
    con.mouse(6, 12, 0);
    con.mouse(6, 12, 2);
    while (con.mouse_step()) {
    }
    // BX goes in as the button number, 0 for left, and comes back as the count, so it is reset
    // before each call.
    bx = 0;
    EXPECT_EQ(con.mouse_call(5, bx, cx, dx), 2);  // right still held
    EXPECT_EQ(bx, 1);
    // Positions are in units of eight per cell from zero: column 11 gives (11 - 1) * 8 = 80, row 5
    // gives 32.
    EXPECT_EQ(cx, 80);
    EXPECT_EQ(dx, 32);
    bx = 0;
    con.mouse_call(5, bx, cx, dx);
    EXPECT_EQ(bx, 0);  // the count was cleared by the read
    bx = 0;
    con.mouse_call(6, bx, cx, dx);
    EXPECT_EQ(bx, 1);
    EXPECT_EQ(cx, 88);
    EXPECT_EQ(dx, 40);
    con.mouse_call(3, bx, cx, dx);
    EXPECT_EQ(bx, 2);
}

TEST(Console, NoMouseAnswersNothing) {
    HeadlessConsole con(25, 80, false);
    int bx = 7, cx = 7, dx = 7;
    EXPECT_EQ(con.mouse_call(0, bx, cx, dx), 0);
    EXPECT_EQ(bx + cx + dx, 0);
}

TEST(Console, ScriptedDelaysPassOnTheFakeClock) {
    FakeClock clock(0);
    ScopedClock scope(clock);
    HeadlessConsole con;
    con.key('a', 0, 500'000);
    // The key is due at 500,000, so this wait runs out at 200,000 and the endless one stops
    // exactly when the key arrives.
    EXPECT_FALSE(con.wait_input(200'000));
    EXPECT_EQ(now_us(), 200'000);
    EXPECT_TRUE(con.wait_input(-1));
    EXPECT_EQ(now_us(), 500'000);
    EXPECT_EQ(con.read_key(), 'a');
}

TEST(Console, InputWaitsWhileTheTerminalIsTooSmall) {
    FakeClock clock(0);
    ScopedClock scope(clock);
    HeadlessConsole con;
    con.resize(24, 79);
    con.key('a');
    con.resize(25, 80, 2'000'000);  // back to size two seconds after it shrank
    EXPECT_FALSE(con.wait_input(1'000'000));
    EXPECT_TRUE(con.input_held());
    EXPECT_EQ(con.read_key(), 'a');
    EXPECT_EQ(now_us(), 2'000'000);
    EXPECT_FALSE(con.input_held());
    EXPECT_EQ(con.resizes(), 2);
}

}  // namespace
}  // namespace platform
