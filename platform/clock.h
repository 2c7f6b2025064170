// Time services: a monotonic clock, the local time of day, and the one blocking wait on
// descriptors. Tests install a fake clock so that time-outs cost no real time.
#pragma once

#include <poll.h>

#include <cstdint>

namespace platform {

class Clock {
  public:
    virtual ~Clock() = default;
    // Microseconds on a monotonic clock.
    virtual int64_t now_us() = 0;
    // Local time of day in hundredths of a second since midnight.
    virtual int64_t time_of_day_cs() = 0;
    // poll(2) with a time-out in microseconds (-1 waits for ever). Returns as poll does.
    virtual int wait(pollfd* fds, nfds_t count, int64_t timeout_us) = 0;
};

// The clock in use; the system clock unless a test installed another.
Clock& clock();
// Installs `c` (nullptr restores the system clock). The caller keeps ownership.
void set_clock(Clock* c);

inline int64_t now_us() {
    return clock().now_us();
}
inline int64_t now_ms() {
    return clock().now_us() / 1000;
}
inline int64_t time_of_day_cs() {
    return clock().time_of_day_cs();
}
// BIOS tick count: 18.2 ticks per second on the monotonic clock.
inline int64_t bios_ticks() {
    return clock().now_us() * 182 / 10'000'000;
}
// Blocks until a descriptor is ready or the time-out passes.
inline int wait(pollfd* fds, nfds_t count, int64_t timeout_us) {
    return clock().wait(fds, count, timeout_us);
}
// Sleeps for the given time (on the fake clock: advances it).
inline void sleep_us(int64_t us) {
    clock().wait(nullptr, 0, us);
}

// A clock for tests: time moves only when advanced or when a wait times out. A wait first
// checks the descriptors without blocking; when none is ready it advances the time by the
// whole time-out and returns 0 (a wait for ever on nothing ready blocks for real).
class FakeClock : public Clock {
  public:
    explicit FakeClock(int64_t start_us = 1'000'000'000, int64_t day_cs = 12 * 360000)
        : now_(start_us), day_base_cs_(day_cs), start_(start_us) {}
    int64_t now_us() override { return now_; }
    int64_t time_of_day_cs() override;
    int wait(pollfd* fds, nfds_t count, int64_t timeout_us) override;
    void advance_us(int64_t us) { now_ += us; }

  private:
    int64_t now_;
    int64_t day_base_cs_;
    int64_t start_;
};

// Installs a clock for the lifetime of a scope.
class ScopedClock {
  public:
    explicit ScopedClock(Clock& c) { set_clock(&c); }
    ~ScopedClock() { set_clock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace platform
