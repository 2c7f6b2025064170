// The carriers, the editor's exchanges and the encoders of the transfer protocol.
#include "kblink/protocol.h"

#include <string>

#include "kblink/internal.h"
#include "kblink/learn.h"
#include "kblink/serial.h"
#include "platform/clock.h"

namespace kblink {

int snd_led(uint8_t b) {
    // The tags 10h and 20h tell the halves apart: 5Ah goes out as ED 1A ED 25.
    const uint8_t parts[4] = {kLedCommand, static_cast<uint8_t>(0x10 + (b & 0x0F)), kLedCommand,
                              static_cast<uint8_t>(0x20 + (b >> 4))};
    if (!is_tool()) {
        for (uint8_t p : parts)
            if (!snd_data(p)) return 0;
        return 1;
    }
    int r = 0;
    // r is overwritten each time, so only the fourth part's result reaches the caller.
    for (uint8_t p : parts) r = snd_data(p);
    return r;
}

namespace {

// Waits up to `timeout_us` for a nonzero code from the serial port or the capture ring.
uint8_t wait_code(bool serial, int64_t timeout_us) {
    // The deadline is fixed once, so arrivals that yield no code cannot prolong the wait.
    const int64_t deadline = platform::now_us() + timeout_us;
    for (;;) {
        const uint8_t c = serial ? getcom() : get_scan_code();
        if (c) return c;
        if (!detail::wait_line(serial ? detail::serial_line() : detail::cable(), deadline)) {
            // One last look picks up a code that came in as the wait ended; 0 therefore means
            // silence.
            const uint8_t last = serial ? getcom() : get_scan_code();
            return last;
        }
    }
}

// An exchange's set-up and tear-down: the serial port or the capture, removed on every path.
class Exchange {
  public:
    Exchange() : serial_(use_interface.interface != 0) {
        if (!serial_) detail::retry_cable();
    }
    ~Exchange() { end(); }
    bool serial() const { return serial_; }
    bool port_open() const { return port_; }
    // Opens the serial port for the exchange, learning the format first when asked to.
    bool open_port() {
        // Learning that the user stopped has said so in its window: no further box.
        if (com_parameter_string.find_first_of("?*") != std::string::npos &&
            learn_com_parameter() < 0)
            return false;
        if (com_parameter_string.empty()) return false;
        const int rc = open_rs232(com_parameter_string.c_str(), 1);
        if (rc == -2) output().error_box("Error: No memory for receive buffer.");
        if (rc == -1)
            output().error_box("Error: Invalid parameter '" + com_parameter_string + "'.");
        port_ = rc == 0;
        return port_;
    }
    bool capture() {
        capture_ = disable_bioskey() == 1;
        return capture_;
    }
    void end() {
        if (port_) close_rs232();
        if (capture_) enable_bioskey();
        port_ = capture_ = false;
    }

  private:
    bool serial_;
    bool port_ = false;
    bool capture_ = false;
};

// Never returns 0, since the callers use it as a divisor. 16,377 characters give a step of 467 and
// 35 marks; 69 give a step of 1, where the callers' limit of 35 stops further marks.
int progress_step(int count) {
    return count / 35 > 0 ? count / 35 : 1;
}

// How the byte that stopped the last download or upload ended.
Sent stop_state = Sent::acknowledged;

// Gives up an exchange after a byte failed: keeps how that byte ended, then sends close.
int give_up() {
    stop_state = last_sent();
    snd_data2(kClose);
    return 0;
}

}  // namespace

int tool_open_download() {
    kb_flag2 = 0;
    const bool serial = serial_open();
    switch (program()) {
        case Program::ktbcopy: {
            if (snd_data(kOpen) != 0 && serial) return 0;
            if (!serial && last_kbd != kAck) return 0;
            if (snd_data(kDownload) != 0 && serial) return 0;
            return serial || last_kbd == kAck ? 1 : 0;
        }
        case Program::ktbcopy_led: {
            snd_data2(kLedOpen);
            // An ordinary keyboard only acknowledges; a programmable one answers after that.
            const int64_t deadline = platform::now_us() + 100'000;
            while (wait_input(deadline - platform::now_us())) {
                if (serial)
                    while (const uint8_t v = getcom()) last_kbd = v;
            }
            if (serial)
                while (const uint8_t v = getcom()) last_kbd = v;
            if (last_kbd == kAck) return 0;
            snd_data2(kDownload);  // a failure shows as the abort bit
            return 1;
        }
        default: {
            const bool led = program() == Program::kbcopy && !(msdos_mode == 1 || serial);
            if ((led ? snd_led(kLedOpen) : snd_data(kOpen)) != 0) return 0;
            return snd_data2(kDownload) == 0 ? 1 : 0;
        }
    }
}

int snd_data2(uint8_t b) {
    switch (program()) {
        case Program::editor:
            if (msdos_mode == 1 || use_interface.interface != 0) return snd_data(b);
            return snd_led(b);
        case Program::kbcopy:
            if (msdos_mode == 1 || serial_open()) return snd_data(b);
            return snd_led(b);
        case Program::ktbcopy_led:
            snd_led(b);
            return last_kbd;
        case Program::ktbcopy:
        case Program::kbsend:
            snd_data(b);
            return last_kbd;
        default:
            return snd_data(b);
    }
}

uint16_t read_kb_id() {
    Exchange ex;
    if (ex.serial()) {
        if (!ex.open_port()) return 0;
    } else if (!ex.capture() || !detail::cable()) {
        return 0;  // a cable that cannot be opened answers nothing: no use sending
    }
    // On the serial port the open byte goes out once the port is open: this line is closed
    // between exchanges.
    if (msdos_mode == 1) {
        test_msdos();
        if (msdos_mode == 1) snd_data2(kOpen);
    }
    static constexpr uint8_t kIdent[9] = {kIdentify, 0x30, 0x30, 0x30, 0x30,
                                          0x30,      0x32, 0x30, 0x32};
    for (uint8_t b : kIdent) {
        if (!snd_data2(b)) {
            // The keyboard's time to give up the exchange; the user may cut it short.
            detail::wait_line(nullptr, platform::now_us() + 3'000'000);
            snd_data2(kClose);
            return 0;
        }
    }
    uint16_t id = 0;
    for (int i = 0; i < 6; ++i) {
        const uint8_t d = scan2num(wait_code(ex.serial(), 300'000));
        if (d == 0x20) return 0;
        if (i < 4) id = static_cast<uint16_t>(id << 4 | d);
    }
    snd_data(kClose);
    return id;
}

int init_key_table() {
    if (msdos_mode == 1 || use_interface.interface != 0) {
        if (!snd_data2(kOpen)) {
            snd_data2(kClose);
            return 0;
        }
    }
    if (snd_data2(kClear)) return 1;
    snd_data2(kClose);
    return 0;
}

int download(const uint8_t* data, int count) {
    const int step = progress_step(count);
    stop_state = Sent::acknowledged;
    Exchange ex;
    if (ex.serial() && !ex.open_port()) return 0;
    if (msdos_mode == 1 || ex.port_open()) {
        if (!ex.serial() && !ex.capture()) return 0;
        if (!snd_data2(kOpen)) return give_up();
    }
    if (!snd_data2(kDownload)) return give_up();
    int sent = 0, marks = 0;
    for (int i = 0; i < count; ++i) {
        if (!snd_data2(data[i])) {
            give_up();
            break;
        }
        ++sent;
        output().progress(sent, count);
        output().discard_console_key();
        if (output().interrupted()) {  // the user stopped it: the download is not finished
            snd_data2(kClose);
            break;
        }
        if (sent % step == 0 && marks < 35) {
            ++marks;
            output().progress_mark();
        }
    }
    return sent;
}

Sent exchange_failure() {
    return stop_state;
}

int upload(uint8_t* buffer, int count, uint8_t command) {
    const int step = progress_step(count);
    stop_state = Sent::acknowledged;
    Exchange ex;
    if (ex.serial() && !ex.open_port()) return 0;
    if (msdos_mode == 1 || ex.port_open()) {
        if (!snd_data2(kOpen)) return give_up();
    }
    if (!ex.serial() && !ex.capture()) return 0;
    if (!snd_data2(command)) return give_up();
    int n = 0, marks = 0;
    while (n < count) {
        const uint8_t c = wait_code(ex.serial(), 3'000'000);
        if (!c) break;
        buffer[n++] = c;
        // The end byte ends the upload however much room was left for it.
        output().progress(c == kUploadEnd ? count : n, count);
        if (output().interrupted()) break;
        if (n % step == 0 && marks < 35) {
            ++marks;
            output().progress_mark();
        }
        if (c == kUploadEnd) break;
    }
    return n;
}

}  // namespace kblink
