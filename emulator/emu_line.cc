// The in-process line to the emulated keyboard.
#include "emulator/emu_line.h"

namespace emulator {

bool EmuLine::pending() const {
    if (serial_ && !(dtr_ && rts_)) return false;
    return !kb_.output().empty() || kb_.producing();
}

bool EmuLine::write_byte(uint8_t b, int64_t) {
    if (transcript) transcript->push_back(static_cast<char>(b));
    // A byte at the wrong format arrives garbled: the keyboard does not take it.
    if (serial_ && (!has_format_ || !kb_.accepts(format_))) return true;
    kb_.receive(b);
    return true;
}

int EmuLine::read(platform::RxByte* out, int max) {
    int n = 0;
    auto& q = kb_.output();
    while (n < max && pending()) {
        if (q.empty() && kb_.produce(static_cast<size_t>(max - n)) == 0) break;
        if (q.empty()) continue;  // made but silenced
        out[n++] = platform::RxByte{q.front().byte, q.front().error};
        q.pop_front();
    }
    return n;
}

bool EmuLine::set_format(const platform::LineSettings& s) {
    format_ = s;
    has_format_ = true;
    return true;
}

void EmuLine::set_modem(bool dtr, bool rts) {
    if ((dtr_ && rts_) && !(dtr && rts)) ++holdoffs;
    dtr_ = dtr;
    rts_ = rts;
}

}  // namespace emulator
