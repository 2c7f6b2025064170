// Fuzz target of the terminal input decoder: any bytes at any pace. A byte FFh followed by d
// lets d milliseconds pass (FFh FFh is the byte FFh itself), so sequences are cut by the escape
// delay as a slow line would cut them. Decoding must never fault, mouse reports must name a
// cell, and once the escape delay has passed nothing may stay pending.
#include <cstdint>

#include "platform/term_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::TermInput in;
    // Sequences that terminfo adds for a typical terminal.
    in.add_sequence("\x1b[1;5D", platform::TermKey::kLeft, platform::kModCtrl);
    in.add_sequence("\x1bOH", platform::TermKey::kHome, 0);
    in.add_sequence("\x1b[3;5~", platform::TermKey::kDel, platform::kModCtrl);
    int64_t now = 1'000'000;
    auto check = [&] {
        for (const platform::InputEvent& e : in.take()) {
            if (e.kind == platform::InputEvent::kMouse && (e.row < 1 || e.col < 1))
                __builtin_trap();
        }
    };
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF && i + 1 < size && data[i + 1] != 0xFF) {
            now += data[++i] * 1000;
            if (in.deadline() >= 0 && now >= in.deadline()) in.expire(now);
        } else {
            if (data[i] == 0xFF && i + 1 < size) ++i;
            in.feed(data[i], now);
        }
        check();
    }
    now += platform::TermInput::kEscDelayUs + 1;
    in.expire(now);
    check();
    if (in.deadline() >= 0) __builtin_trap();
    return 0;
}
