// The byte scrambling of help files, shared by the reader and the tool that writes them: each
// byte is combined by exclusive-or with the low byte of the next value of a small linear
// congruential generator started from a fixed seed.
#pragma once

#include <cstdint>

namespace tui {

class HelpScrambler {
  public:
    static constexpr uint16_t kSeed = 0x4B54;
    // The next byte of the key stream.
    uint8_t next() {
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<uint8_t>((state_ >> 16) % 256);
    }
    uint8_t apply(uint8_t byte) { return byte ^ next(); }

  private:
    uint32_t state_ = kSeed;
};

}  // namespace tui
