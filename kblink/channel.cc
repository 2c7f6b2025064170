// The channel to the keyboard: program selection, output, the cable line and the handlers that
// turn received bytes into flags, rings and console keys, and the blocking waits.
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <deque>

#include "kblink/internal.h"
#include "kblink/learn.h"
#include "kblink/serial.h"
#include "kblink/wire.h"
#include "platform/clock.h"

namespace kblink {

uint8_t msdos_mode = 1;
uint8_t kb_flag2 = 0;
uint8_t last_kbd = 0;
uint8_t bios_kb_flag2 = 0;

namespace detail {
Handler handler = Handler::bios;
long cable_answers = 0;
}  // namespace detail
namespace {

Program current_program = Program::editor;
Output default_output;
Output* current_output = &default_output;
LineOpener opener;
std::unique_ptr<platform::Line> cable_line;
bool cable_tried = false;
std::string cable_err;
std::string serial_err;       // why the last serial line could not be opened
std::deque<uint8_t> console;  // make codes that reached "DOS"
uint8_t last_cable = 0;
constexpr size_t kConsoleKeys = 16;
// The most bytes one drain takes (more than any exchange sends at once), so that a line that never
// runs dry (a device that sends without end) cannot keep a drain going for ever; the rest waits for
// the next one.
constexpr int kDrainMax = 32768;

}  // namespace

// Capture ring of the editor and KBREAD's ring (kbc.cc reads them).
namespace detail {
void capture_byte(uint8_t b);  // kbc.cc
void kbread_byte(uint8_t b);   // kbc.cc
size_t kbread_room();          // kbc.cc: free places in KBREAD's ring
extern int pass_keys;
void reset_rings();  // kbc.cc

std::unique_ptr<platform::Line> open_port_line(int port) {
    if (opener) return opener(port);
    std::string err;
    auto l =
        platform::open_line(platform::line_path(port),
                            port == 0 ? platform::LineUse::cable : platform::LineUse::serial, &err);
    if (!l && port == 0) cable_err = platform::line_path(0) + ": " + err;
    if (port != 0) serial_err = l ? "" : platform::line_path(port) + ": " + err;
    return l;
}

void forget_serial_error() {
    serial_err.clear();
}

platform::Line* cable() {
    if (!cable_line && !cable_tried) {
        cable_tried = true;
        cable_line = open_port_line(0);
        if (cable_line) cable_err.clear();
    }
    return cable_line.get();
}

void retry_cable() {
    if (cable_line) drain_cable();  // notices a line that went away while nobody read it
    if (!cable_line) cable_tried = false;
}

namespace {
void to_console(uint8_t b) {
    if (b < 0x80 && console.size() < kConsoleKeys) console.push_back(b);
}

void handle_cable_byte(uint8_t b) {
    last_cable = b;
    if (b == kAck || b == kResend) ++cable_answers;
    switch (handler) {
        case Handler::bios:
            if (b == kAck) {
                bios_kb_flag2 |= 0x10;
            } else if (b == kResend) {
                bios_kb_flag2 |= 0x20;
            } else {
                to_console(b);
            }
            break;
        case Handler::capture:
            if (b == kAck) {
                bios_kb_flag2 |= 0x10;
            } else if (b == kResend) {
                bios_kb_flag2 |= 0x20;
            } else if (b < kAck) {
                capture_byte(b);
                if (pass_keys) to_console(b);
            }
            break;
        case Handler::tool:
            last_kbd = b;
            kb_flag2 |= b == kAck ? 0x10 : 0x20;
            break;
        case Handler::kbread:
            last_kbd = b;
            if (b == kAck) {
                kb_flag2 |= 0x10;
            } else if (b == kResend) {
                kb_flag2 |= 0x20;
            } else if (b < 0x80) {
                kbread_byte(b);
            }
            break;
    }
}
}  // namespace

void drain_cable() {
    if (!cable_line) return;
    platform::RxByte rx[256];
    // While make codes reach the console, take only what it can hold: the rest waits in the
    // line, as keys wait in a keyboard until the BIOS takes them. A console that is already
    // full drops new keys, so acknowledgements behind them still arrive.
    // KBREAD's ring likewise takes no more than it can hold.
    const bool to_console_keys = handler == Handler::bios;
    const bool full_at_start = console.size() >= kConsoleKeys;
    for (int taken = 0; taken < kDrainMax;) {
        int max = 256;
        if (to_console_keys && !full_at_start) {
            max = static_cast<int>(kConsoleKeys - console.size());
            if (max == 0) return;
        }
        if (handler == Handler::kbread) {
            max = static_cast<int>(std::min<size_t>(256, kbread_room()));
            if (max == 0) return;
        }
        const int n = cable_line->read(rx, max);
        if (n < 0) {
            cable_err = "keyboard line closed";
            cable_line.reset();
            return;
        }
        for (int i = 0; i < n; ++i) handle_cable_byte(rx[i].byte);
        taken += n;
        if (n < max) return;
    }
}

void drain_cable_until(const uint8_t& flags) {
    platform::RxByte rx;
    for (int taken = 0; cable_line && !(flags & 0x30) && taken < kDrainMax; ++taken) {
        const int n = cable_line->read(&rx, 1);
        if (n < 0) {
            cable_err = "keyboard line closed";
            cable_line.reset();
            return;
        }
        if (n == 0) return;
        handle_cable_byte(rx.byte);
    }
}

bool wait_line(platform::Line* line, int64_t deadline_us) {
    // Input of the user that decided nothing yet (a lone Esc still waiting for the rest of a
    // sequence) is looked at again after a short while rather than at the deadline.
    constexpr int64_t kSettleUs = 50'000;
    bool settle = false;
    for (;;) {
        if (line && line->pending()) return true;
        Output& out = output();
        if (out.interrupted()) return false;
        const int64_t left = deadline_us - platform::now_us();
        if (left <= 0) return false;
        pollfd p[2];
        nfds_t n = 0;
        if (line) p[n++] = {line->fd(), POLLIN, 0};
        const int user = out.interrupt_fd();
        if (user >= 0) p[n++] = {user, POLLIN, 0};
        if (n == 0) {
            platform::sleep_us(left);
            return false;
        }
        const int64_t wait = settle ? std::min(left, kSettleUs) : left;
        const int r = platform::wait(p, n, wait);
        if (r < 0) return false;
        if (line && p[0].revents != 0) return true;
        if (r == 0 && !settle) return false;
        settle = r > 0;
    }
}

}  // namespace detail

void set_program(Program p) {
    current_program = p;
}
Program program() {
    return current_program;
}
bool is_tool() {
    return current_program != Program::editor;
}

void Output::progress_mark() {
    std::fputc(0xB2, stdout);
    std::fflush(stdout);
}
void Output::error_box(std::string_view text) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}
void Output::text(std::string_view s) {
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fflush(stdout);
}

void set_output(Output* o) {
    current_output = o ? o : &default_output;
}
Output& output() {
    return *current_output;
}

void set_line_opener(LineOpener o) {
    opener = std::move(o);
}

uint8_t last_cable_byte() {
    return last_cable;
}

bool channel_ready() {
    if (serial_open()) return detail::serial_line() != nullptr;
    detail::retry_cable();
    return detail::cable() != nullptr;
}

const std::string& cable_error() {
    return cable_err;
}
const std::string& serial_error() {
    return serial_err;
}

void poll_input() {
    detail::drain_cable();
    detail::drain_serial();
}

bool wait_input(int64_t timeout_us) {
    const int64_t deadline = platform::now_us() + timeout_us;
    for (;;) {
        poll_input();
        // An open serial port stays the channel even when its device went away.
        const bool serial = serial_open();
        platform::Line* line;
        if (serial) {
            if (detail::serial_has_data()) return true;
            line = detail::serial_line();
        } else {
            line = detail::cable();
            if (line && line->pending()) return true;
        }
        if (!detail::wait_line(line, deadline)) return false;
        if (!line) return false;
        // Something is readable: handle it; on the cable any byte counts as arrival.
        if (!serial) {
            detail::drain_cable();
            return true;
        }
    }
}

int console_key() {
    // Keys already waiting come first; reading the line only when none waits keeps a full
    // console from dropping the keys behind it.
    if (console.empty()) {
        detail::cable();
        poll_input();
    }
    if (console.empty()) return -1;
    const uint8_t code = console.front();
    console.pop_front();
    if (const uint8_t c = make_code_char(code)) return c;
    // The letters of the other keys a keyboard might type (US layout, set 1).
    static constexpr char kRows[] = "QWERTYUIOP....ASDFGHJKL.....ZXCVBNM";
    if (code >= 0x10 && code < 0x10 + sizeof kRows - 1 && kRows[code - 0x10] != '.')
        return kRows[code - 0x10];
    return '?';
}

void close_lines() {
    close_rs232();
    cable_line.reset();
    cable_tried = false;
    cable_err.clear();
}

void reset() {
    detail::reset_serial();
    cable_line.reset();
    cable_tried = false;
    cable_err.clear();
    serial_err.clear();
    console.clear();
    last_cable = 0;
    detail::reset_rings();
    detail::handler = detail::Handler::bios;
    detail::pass_keys = 0;
    current_program = Program::editor;
    msdos_mode = 1;
    kb_flag2 = 0;
    last_kbd = 0;
    bios_kb_flag2 = 0;
    use_interface = UseInterfaceRecord{};
    com_parameter_string.clear();
}

}  // namespace kblink
