// The system clock and the fake clock for tests.
#include "platform/clock.h"

#include <time.h>

#include <cerrno>

namespace platform {
namespace {

class SystemClock : public Clock {
  public:
    int64_t now_us() override {
        // Zero-initialised, so the reading is defined even when clock_gettime fails; its result is
        // not checked.
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return int64_t{ts.tv_sec} * 1'000'000 + ts.tv_nsec / 1000;
    }
    int64_t time_of_day_cs() override {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        time_t secs = ts.tv_sec;
        tm local{};
        localtime_r(&secs, &local);
        // A hundredth of a second is 10,000,000 ns, so 13:00:00.25 gives 46,800 * 100 + 25 =
        // 4,680,025.
        return ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 100 +
               ts.tv_nsec / 10'000'000;
    }
    int wait(pollfd* fds, nfds_t count, int64_t timeout_us) override {
        // Re-arm after signals with the time that remains.
        const int64_t deadline = timeout_us < 0 ? -1 : now_us() + timeout_us;
        for (;;) {
            int ms = -1;
            if (deadline >= 0) {
                const int64_t left = deadline - now_us();
                // Rounds up to whole milliseconds: 1,500 us left polls for 2 ms. Rounding down
                // would end the wait before its deadline.
                ms = left <= 0 ? 0 : static_cast<int>((left + 999) / 1000);
            }
            const int rc = ::poll(fds, count, ms);
            if (rc >= 0 || errno != EINTR) return rc;
        }
    }
};

SystemClock system_clock;
Clock* current = &system_clock;

}  // namespace

Clock& clock() {
    return *current;
}
void set_clock(Clock* c) {
    current = c ? c : &system_clock;
}

int64_t FakeClock::time_of_day_cs() {
    // Follows the fake time: 10,000 us make one hundredth, and the remainder by 8,640,000 wraps
    // the result to 0 at midnight.
    return (day_base_cs_ + (now_ - start_) / 10'000) % (24 * 360000);
}

int FakeClock::wait(pollfd* fds, nfds_t count, int64_t timeout_us) {
    if (count > 0) {
        int rc;
        do {
            rc = ::poll(fds, count, timeout_us < 0 ? -1 : 0);
        } while (rc < 0 && errno == EINTR);
        // Ready descriptors and poll errors return here, leaving the time where it was.
        if (rc != 0) return rc;
    }
    // A zero or negative time-out moves nothing, so time never runs backwards here.
    if (timeout_us > 0) now_ += timeout_us;
    return 0;
}

}  // namespace platform
