// The upload tools' character time-out on the BIOS tick count.
#include "tools/upload_wait.h"

#include "platform/clock.h"

namespace tools {

namespace {
// The tick count is compared with 18.2, so the wait ends at the 19th tick.
constexpr int64_t kTicks = 19;

// The first microsecond at which the tick count reaches `tick`.
int64_t tick_time_us(int64_t tick) {
    return (tick * 10'000'000 + 181) / 182;
}
}  // namespace

TickTimeout::TickTimeout() {
    restart();
}

void TickTimeout::restart() {
    start_ = platform::bios_ticks();
}

bool TickTimeout::expired() const {
    return platform::bios_ticks() - start_ >= kTicks;
}

int64_t TickTimeout::remaining_us() const {
    const int64_t left = tick_time_us(start_ + kTicks) - platform::now_us();
    return left > 0 ? left : 0;
}

}  // namespace tools
