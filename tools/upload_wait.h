// The upload tools' character time-out: 18.2 BIOS timer ticks (one second) on the tick count.
#pragma once

#include <cstdint>

namespace tools {

// A wait that ends once more than 18.2 ticks have passed since it started.
class TickTimeout {
  public:
    TickTimeout();
    // Starts the second again.
    void restart();
    bool expired() const;
    // Microseconds until it expires (0 when it has).
    int64_t remaining_us() const;

  private:
    int64_t start_ = 0;
};

}  // namespace tools
