// The serial port driver: parameter string, line setup, the receive buffer with its hold-off
// and reset rules, polled sends.
#include "kblink/serial.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kblink/internal.h"
#include "platform/clock.h"

namespace kblink {

uint16_t baudrate = 9600;
char parity = 'O';
uint16_t databits = 8;
uint16_t stopbits = 1;

namespace detail {
namespace {

// The receive buffer: filled from its start, emptied back to its start only after a hold-off.
struct RecBuf {
    std::vector<uint8_t> buf;
    size_t r = 0, w = 0;
    size_t xoffpoint = 0;    // high-water mark: 256 bytes below the end
    size_t store_limit = 0;  // bytes are stored while w is below it
    bool xofflag = false;
};

RecBuf rb;
std::unique_ptr<platform::Line> line;
long damaged = 0;  // bytes received with a line error, kept or dropped
bool drop_errors = true;
bool modem_on = false;
uint32_t line_rate = 9600;  // the rate last programmed into the line

void set_modem(bool on) {
    if (line && on != modem_on) line->set_modem(on, on);
    modem_on = on;
}

bool tool_driver() {
    const Program p = program();
    return p == Program::ktbread || p == Program::ktbcopy || p == Program::ktbcopy_led;
}

// Leading decimal digits of `s` as a number (0 when there are none).
unsigned long number(const std::string& s, size_t pos) {
    unsigned long v = 0;
    for (; pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])); ++pos) {
        v = v * 10 + static_cast<unsigned long>(s[pos] - '0');
        if (v > 1'000'000) return 1'000'001;
    }
    return v;
}

bool listed_rate(unsigned long r) {
    switch (r) {
        case 300:
        case 600:
        case 1200:
        case 2400:
        case 4800:
        case 9600:
        case 19200:
        case 38400:
            return true;
        default:
            return false;
    }
}

unsigned long long_form(unsigned long r) {
    switch (r) {
        case 3:
            return 300;
        case 6:
            return 600;
        case 12:
            return 1200;
        case 24:
            return 2400;
        case 48:
            return 4800;
        case 96:
            return 9600;
        case 192:
            return 19200;
        case 384:
            return 38400;
        default:
            return r;
    }
}

struct Parsed {
    int port = 0;
    unsigned long rate;
    char parity;
    uint16_t data_bits, stop_bits;
};

// Parses the parameter string onto the current values; false when it is invalid.
bool parse(const char* text, Parsed& p) {
    if (!text) return false;
    std::string s(text);
    if (s.size() <= 3) return false;
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (s.compare(0, 4, "COM1") == 0) {
        p.port = 1;
    } else if (s.compare(0, 4, "COM2") == 0) {
        p.port = 2;
    } else {
        return false;
    }
    if (s.size() <= 5) return true;
    size_t pos = s.find(':');
    if (pos == std::string::npos) return false;
    unsigned long rate = long_form(number(s, pos + 1));
    if (tool_driver() ? (rate < 300 || rate > 38400) : !listed_rate(rate)) return false;
    p.rate = rate;
    if ((pos = s.find(',', pos + 1)) == std::string::npos) return true;
    const char par = pos + 1 < s.size() ? s[pos + 1] : '\0';
    if (!par || !std::strchr(tool_driver() ? "EMNO" : "EMNOS", par)) return false;
    p.parity = par;
    if ((pos = s.find(',', pos + 1)) == std::string::npos) return true;
    const unsigned long data = number(s, pos + 1);
    if (data != 7 && data != 8) return false;
    p.data_bits = static_cast<uint16_t>(data);
    if ((pos = s.find(',', pos + 1)) == std::string::npos) return true;
    const unsigned long stop = number(s, pos + 1);
    if (stop != 1 && stop != 2) return false;
    p.stop_bits = static_cast<uint16_t>(stop);
    return true;
}

}  // namespace

platform::Line* serial_line() {
    return line.get();
}

bool serial_has_data() {
    return rb.r != rb.w;
}

bool serial_answer_waiting() {
    for (size_t i = rb.r; i != rb.w; i = i + 1 >= rb.buf.size() ? 0 : i + 1)
        if (rb.buf[i] == 0xFA || rb.buf[i] == 0xFE) return true;
    return false;
}

void drain_serial() {
    if (!line) return;
    platform::RxByte rx[512];
    // Only what the buffer can store is taken; the rest waits in the line, so nothing is lost
    // while the sender is held off.
    while (rb.w < rb.store_limit) {
        size_t room = rb.store_limit - rb.w;
        if (room > 512) room = 512;
        const int n = line->read(rx, static_cast<int>(room));
        if (n < 0) {
            line.reset();  // the device is gone: nothing more arrives
            return;
        }
        for (int i = 0; i < n; ++i) {
            if (rx[i].error) ++damaged;
            if (rx[i].error && drop_errors) continue;
            rb.buf[rb.w++] = rx[i].byte;
        }
        if (n < static_cast<int>(room)) return;
    }
}

void reset_serial() {
    close_rs232();
    baudrate = 9600;
    parity = 'O';
    databits = 8;
    stopbits = 1;
    line_rate = 9600;
    damaged = 0;
}

}  // namespace detail

using namespace detail;

bool serial_open() {
    return !rb.buf.empty();
}
long serial_damaged() {
    return damaged;
}
int serial_waiting() {
    return static_cast<int>(rb.w - rb.r);
}
bool serial_held_off() {
    return rb.xofflag;
}

int open_rs232(const char* s, int flag) {
    close_rs232();
    const size_t size = kblink::program() == kblink::Program::ktbcopy ||
                                kblink::program() == kblink::Program::ktbcopy_led
                            ? 40000
                            : 20000;
    Parsed p{0, baudrate, parity, databits, stopbits};
    forget_serial_error();
    if (!parse(s, p)) return -1;
    line = open_port_line(p.port);
    if (!line) return -1;  // a port the BIOS does not list
    // Another rate than the eight leaves the line's rate as it was (the tools' copies).
    const uint32_t rate = listed_rate(p.rate) ? static_cast<uint32_t>(p.rate) : line_rate;
    // Every line reports damaged bytes; the driver drops them here (or keeps them), and
    // counts them either way.
    drop_errors = !tool_driver();
    if (!line->set_format({rate, p.parity, static_cast<uint8_t>(p.data_bits),
                           static_cast<uint8_t>(p.stop_bits)})) {
        line.reset();
        return -1;
    }
    line_rate = rate;
    baudrate = static_cast<uint16_t>(p.rate);
    parity = p.parity;
    databits = p.data_bits;
    stopbits = p.stop_bits;
    rb.buf.assign(size, 0);
    rb.r = rb.w = 0;
    rb.xoffpoint = size - 256;
    rb.store_limit = size - 2;
    rb.xofflag = false;
    modem_on = false;
    set_modem(true);
    if (flag == 0) {
        static bool registered = false;
        if (!registered) registered = std::atexit(close_rs232) == 0;
    }
    return 0;
}

void close_rs232() {
    if (rb.buf.empty()) return;
    set_modem(true);
    line.reset();
    std::vector<uint8_t>().swap(rb.buf);
    rb.r = rb.w = 0;
}

uint8_t getcom() {
    if (rb.buf.empty()) return 0;
    drain_serial();
    if (rb.r == rb.w) {
        if (rb.xofflag) {
            rb.r = rb.w = 0;
            set_modem(true);
            drain_serial();
        }
        if (rb.r == rb.w) return 0;
    }
    uint8_t b = rb.buf[rb.r];
    if (++rb.r >= rb.buf.size()) rb.r = 0;
    if (rb.w >= rb.xoffpoint && !rb.xofflag) {
        rb.xofflag = true;
        set_modem(false);
    }
    return databits == 7 ? b & 0x7F : b;
}

uint8_t putcom(uint8_t b) {
    if (line) line->write_byte(b, 2'000'000);
    return b;
}

}  // namespace kblink
