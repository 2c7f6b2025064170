/*
 * Checks that a fake wait moves time by its whole time-out only when no descriptor is ready, and
 * that a wait on the system clock lasts at least as long as asked.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>
#include <unistd.h>

TEST(FakeClock, WaitOnNothingReadyAdvancesTime) {
    platform::FakeClock fake(5'000'000, 100);
    platform::ScopedClock scope(fake);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pollfd p{fds[0], POLLIN, 0};
    EXPECT_EQ(platform::wait(&p, 1, 400'000), 0);
    EXPECT_EQ(platform::now_us(), 5'400'000);
    // 100 at the start plus 400,000 / 10,000 = 40.
    EXPECT_EQ(platform::time_of_day_cs(), 140);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    EXPECT_EQ(platform::wait(&p, 1, 400'000), 1);
    EXPECT_EQ(platform::now_us(), 5'400'000);
    close(fds[0]);
    close(fds[1]);
}

TEST(SystemClock, WaitTimesOut) {
    const int64_t start = platform::now_us();
    EXPECT_EQ(platform::wait(nullptr, 0, 20'000), 0);
    EXPECT_GE(platform::now_us() - start, 20'000);
}
