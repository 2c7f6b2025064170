// A byte line to the keyboard: the keyboard cable device (the raw PS/2 port node), a serial
// port (tty, pty, USB serial adapter) or the virtual line over a Unix socket. One small
// interface with a real side here and an in-process side in the emulator, so the keyboard link
// never sees which one it talks to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/vline.h"

namespace platform {

using LineSettings = vline::Settings;

// One received byte; `error` is set for a byte that arrived with a parity or framing error (a
// break is a 00h with the error). Every serial line reports them: dropping is the caller's
// choice.
struct RxByte {
    uint8_t byte = 0;
    bool error = false;
};

class Line {
  public:
    virtual ~Line() = default;
    // Descriptor that becomes readable when input may be waiting; -1 when there is none.
    virtual int fd() const = 0;
    // True when received bytes wait that `fd` does not signal (already decoded or queued).
    virtual bool pending() const { return false; }
    // Sends one byte, waiting at most `timeout_us` for room. False on time-out or error.
    virtual bool write_byte(uint8_t b, int64_t timeout_us) = 0;
    // Takes at most `max` received bytes without blocking. Returns the count (0 when none), or
    // -1 when the line is gone (hang-up, closed socket, device error).
    virtual int read(RxByte* out, int max) = 0;
    // Programs the serial format: raw mode, no software or hardware flow control, bytes with
    // parity or framing errors reported with `error`. False when the device refuses the format.
    virtual bool set_format(const LineSettings& s) = 0;
    // Sets DTR and RTS (quietly nothing where the device has no modem lines).
    virtual void set_modem(bool dtr, bool rts) = 0;
};

// What a line is opened for: the keyboard cable carries no serial format.
enum class LineUse { cable, serial };

// Opens `path`: a Unix socket is the virtual line, anything else a device (tty, pty, raw PS/2
// port). Returns nullptr when it cannot be opened; `error` then holds the reason.
std::unique_ptr<Line> open_line(const std::string& path, LineUse use, std::string* error = nullptr);

// The device a line is opened on: the cable from KTBKBD (default /dev/serio_raw0), port 1 and
// 2 from KTBCOM1 and KTBCOM2 (defaults /dev/ttyS0 and /dev/ttyS1).
std::string line_path(int port);

// The termios speed constant for a rate, or 0 when the rate has none.
unsigned termios_speed(uint32_t rate);

}  // namespace platform
