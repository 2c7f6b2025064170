// The input of a tty whose line discipline marks what it received (PARMRK, without IGNPAR
// and ISTRIP): FFh 00h X is the byte X received with a parity or framing error (a break arrives
// as FFh 00h 00h), FFh FFh is one data byte FFh, every other byte is itself.
#pragma once

#include <cstdint>

#include "platform/line.h"

namespace platform {

struct MarkDecoder {
    enum class State : uint8_t { data, escape, mark };  // after a byte, after FFh, after FFh 00h
    State state = State::data;

    // Decodes `n` bytes as read from the tty into `out`, which has room for `n`; returns the
    // count written. A mark cut off at the end is kept and completed by the next call.
    int feed(const uint8_t* in, int n, RxByte* out);
    // True while the start of a mark waits for its rest.
    bool partial() const { return state != State::data; }
};

}  // namespace platform
