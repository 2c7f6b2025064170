// The emulated keyboard as a platform::Line in the same process: what the host writes reaches
// the model at once, its answers wait in the model's queue. On a serial line the keyboard hears
// the host only when their formats match and sends only while DTR and RTS are on, so hold-off
// and format mismatches behave as on a wire. No descriptor, no thread: fully deterministic.
#pragma once

#include "emulator/keyboard.h"
#include "platform/line.h"

namespace emulator {

class EmuLine : public platform::Line {
  public:
    // `serial` makes the line a serial port (format and modem lines matter); else the cable.
    // A new line is a new connection: the keyboard forgets a half-done exchange and what it had
    // not sent yet.
    EmuLine(Keyboard& kb, bool serial) : kb_(kb), serial_(serial) {
        kb_.output().clear();
        kb_.reset_link();
    }
    int fd() const override { return -1; }
    bool pending() const override;
    bool write_byte(uint8_t b, int64_t timeout_us) override;
    int read(platform::RxByte* out, int max) override;
    bool set_format(const platform::LineSettings& s) override;
    void set_modem(bool dtr, bool rts) override;

    // How often the host dropped DTR and RTS; every byte the host wrote is appended to
    // `transcript` when it is set.
    int holdoffs = 0;
    std::string* transcript = nullptr;

  private:
    Keyboard& kb_;
    bool serial_;
    bool has_format_ = false;
    platform::LineSettings format_;
    bool dtr_ = false, rts_ = false;
};

}  // namespace emulator
