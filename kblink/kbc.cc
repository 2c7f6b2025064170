// Sending one byte with acknowledgement on the cable or the serial port, the controller write,
// the editor's capture ring, the tools' handlers and KBREAD's ring, the Windows check.
#include <cstdlib>
#include <vector>

#include "kblink/internal.h"
#include "kblink/learn.h"
#include "kblink/serial.h"
#include "kblink/wire.h"
#include "platform/clock.h"

namespace kblink {

namespace detail {

int pass_keys = 0;

namespace {

// A ring with one writer (the handler) and one reader; a full ring drops new bytes, so it
// holds at most size - 1 bytes.
struct Ring {
    std::vector<uint8_t> buf;
    size_t r = 0, w = 0;
    bool exists() const { return !buf.empty(); }
    void put(uint8_t b) {
        const size_t next = (w + 1) % buf.size();
        if (next == r) return;
        buf[w] = b;
        w = next;
    }
    bool get(uint8_t& b) {
        if (r == w) return false;
        b = buf[r];
        r = (r + 1) % buf.size();
        return true;
    }
    void clear() { r = w = 0; }
    void free() {
        std::vector<uint8_t>().swap(buf);
        clear();
    }
};

Ring scan_ring;  // the editor's capture, 17,000 bytes
Ring recbuf;     // KBREAD's ring, 10,000 bytes
constexpr size_t kScanRing = 17000;
constexpr size_t kKbreadRing = 10000;
uint8_t kbc_status = 0;  // the controller status last read by kbc_write

// Time-out of the controller waits: 65,536 counted reads.
constexpr int64_t kControllerWaitUs = 65536 * kPollUs;

int64_t cs(int hundredths) {
    return int64_t{hundredths} * 10'000;
}

// The acknowledgement window per attempt of the current tool.
int64_t tool_window() {
    switch (program()) {
        case Program::kbcopy:
            return cs(50);
        case Program::kbread:
            return 65535 * kPollUs;
        default:
            return cs(10);
    }
}

bool uses_kbc_write() {
    const Program p = program();
    return p == Program::kbcopy || p == Program::ktbcopy || p == Program::kbsend;
}

// Waits on the cable until bit 4 or 5 of `flags` is set or the deadline passes (also while
// other bytes keep coming). The caller drained the cable just before it wrote, so the first
// step is the wait.
void wait_cable_flags(const uint8_t& flags, int64_t deadline) {
    for (;;) {
        const bool ready = wait_line(cable(), deadline);
        drain_cable_until(flags);
        if ((flags & 0x30) || !ready || platform::now_us() >= deadline) return;
    }
}

// What came back for one attempt on the serial port.
enum class Answer : uint8_t { none, ack, resend, damaged };

// Waits on the serial port for FAh or FEh. A byte that arrived with a line error and was not
// read as either is the keyboard's answer too, damaged: it heard the byte, and whether it took
// it is lost, so the wait ends there. `damaged_before` is serial_damaged() before the send.
Answer wait_serial_answer(int64_t deadline, long damaged_before, bool tool) {
    for (;;) {
        while (const uint8_t v = getcom()) {
            if (tool) last_kbd = v;
            if (v == kAck) return Answer::ack;
            if (v == kResend) return Answer::resend;
            // Bytes that keep coming without an answer do not stretch the window.
            if (platform::now_us() >= deadline) break;
        }
        if (serial_damaged() != damaged_before) return Answer::damaged;
        // A device that went away sends nothing more: no use waiting out the window.
        if (!serial_line() || platform::now_us() >= deadline) return Answer::none;
        if (!wait_line(serial_line(), deadline)) {
            if (serial_has_data()) continue;
            drain_serial();
            return serial_damaged() != damaged_before ? Answer::damaged : Answer::none;
        }
        drain_serial();
    }
}

Sent sent_state = Sent::acknowledged;
long failures = 0;

// The attempts of the send under way: when the first and the last went out, and whether one
// of them had no answer at all.
struct Attempts {
    int64_t first = -1, last = -1;
    bool silent = false;
    void sending() {
        last = platform::now_us();
        if (first < 0) first = last;
    }
};
Attempts attempts;

// One attempt on the serial port: sends `b`, waits `window` for the answer.
Answer serial_attempt(uint8_t b, int64_t window, bool tool) {
    drain_serial();
    const long damaged_before = serial_damaged();
    attempts.sending();
    putcom(b);
    const Answer a = wait_serial_answer(platform::now_us() + window, damaged_before, tool);
    if (a == Answer::none) attempts.silent = true;
    sent_state = a == Answer::ack       ? Sent::acknowledged
                 : a == Answer::resend  ? Sent::refused
                 : a == Answer::damaged ? Sent::damaged
                 : serial_line()        ? Sent::silent
                                        : Sent::no_line;
    return a;
}

// The result of a cable attempt from the flag byte that was watched.
void cable_attempt_result(const platform::Line* line, uint8_t flags) {
    if (!(flags & 0x30)) attempts.silent = true;
    sent_state = flags & 0x10   ? Sent::acknowledged
                 : flags & 0x20 ? Sent::refused
                 : line         ? Sent::silent
                                : Sent::no_line;
}

int editor_snd_data(uint8_t b) {
    const bool serial = use_interface.interface != 0;
    // A stopped exchange still puts the byte out once (a close byte must reach the keyboard)
    // but does not wait for it again.
    for (int attempt = 0; attempt < 3 && (attempt == 0 || !output().interrupted()); ++attempt) {
        if (attempt > 0) output().retrying(attempt + 1);
        if (serial) {
            const Answer a = serial_attempt(b, cs(40), false);
            if (a == Answer::ack) return 1;
            // Sending it again might give the keyboard the byte twice.
            if (a == Answer::damaged) return 0;
            continue;
        }
        drain_cable();
        platform::Line* line = cable();
        if (!line) {
            sent_state = Sent::no_line;
            return 0;
        }
        bios_kb_flag2 &= ~0x30;
        const int64_t deadline = platform::now_us() + cs(400);
        attempts.sending();
        if (line->write_byte(b, kControllerWaitUs)) wait_cable_flags(bios_kb_flag2, deadline);
        cable_attempt_result(cable(), bios_kb_flag2);
        if (bios_kb_flag2 & 0x10) return 1;
    }
    return 0;
}

int tool_snd_data(uint8_t b) {
    const bool serial = serial_open();
    // KTBREAD on the cable watches the BIOS flag byte; every other copy its own.
    const bool bios = !serial && program() == Program::ktbread;
    uint8_t& flags = bios ? bios_kb_flag2 : kb_flag2;
    const int64_t window = tool_window();
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (serial) {
            kb_flag2 &= ~0x30;
            const Answer a = serial_attempt(b, window, true);
            if (a == Answer::ack) kb_flag2 |= 0x10;
            if (a == Answer::resend) kb_flag2 |= 0x20;
            if (a == Answer::ack) return 0;
            // Sending it again might give the keyboard the byte twice.
            if (a == Answer::damaged) break;
            continue;
        }
        drain_cable();
        platform::Line* line = cable();
        if (!line) {
            sent_state = Sent::no_line;
            break;
        }
        flags &= ~0x30;
        uint8_t status = 0;
        attempts.sending();
        if (uses_kbc_write()) {
            status = kbc_write(b);
        } else if (!line->write_byte(b, kControllerWaitUs)) {
            status = 0xFE;
        }
        if (status != 0xFE) wait_cable_flags(flags, platform::now_us() + window);
        cable_attempt_result(cable(), flags);
        if (flags & 0x10) return 0;
        // KTBCOPY and KBSEND also accept a controller status of 20h or more.
        const Program p = program();
        if ((p == Program::ktbcopy || p == Program::kbsend) && kbc_status >= 0x20) {
            sent_state = Sent::acknowledged;
            return 0;
        }
    }
    flags |= 0x80;
    return 1;
}

// Answers that wait before a byte goes out belong to bytes sent before: the keyboard answered
// one of them after its window or more than once, so it may hold a byte twice. Takes them.
bool take_stray_answers(bool serial) {
    if (!serial) {
        const long before = cable_answers;
        cable();
        drain_cable();
        return cable_answers != before;
    }
    bool stray = false;
    drain_serial();
    while (serial_has_data()) {
        const uint8_t v = getcom();
        if (is_tool()) last_kbd = v;
        stray = stray || v == kAck || v == kResend;
    }
    return stray;
}

// After an acknowledgement that followed an attempt without answer: the answer may have been
// the late one of that attempt. Another answer within the time the keyboard took, counted from
// the last attempt, shows that it took the byte more than once. On the serial port the
// answers are only looked at, so whatever follows stays for its reader.
bool second_answer(bool serial, int64_t window, uint8_t& flags) {
    const int64_t took = platform::now_us() - attempts.first;
    const int64_t deadline = attempts.last + took + window / 2;
    const long before = cable_answers;
    for (;;) {
        if (serial) {
            drain_serial();
            if (serial_answer_waiting()) return true;
        } else if (cable_answers != before) {
            return true;
        }
        platform::Line* line = serial ? serial_line() : cable();
        if (!line || platform::now_us() >= deadline) return false;
        if (!wait_line(line, deadline)) {
            if (serial) drain_serial();
            return serial ? serial_answer_waiting() : cable_answers != before;
        }
        if (!serial) {
            flags &= ~0x30;
            drain_cable_until(flags);
        }
    }
}

}  // namespace

void capture_byte(uint8_t b) {
    if (scan_ring.exists()) scan_ring.put(b);
}
size_t kbread_room() {
    if (!recbuf.exists()) return 256;
    return (recbuf.r + recbuf.buf.size() - recbuf.w - 1) % recbuf.buf.size();
}
void kbread_byte(uint8_t b) {
    if (recbuf.exists()) recbuf.put(b);
}
void reset_rings() {
    scan_ring.free();
    recbuf.free();
    kbc_status = 0;
    sent_state = Sent::acknowledged;
    failures = 0;
}

}  // namespace detail

using namespace detail;

Sent last_sent() {
    return sent_state;
}
long failed_sends() {
    return failures;
}

int snd_data(uint8_t b) {
    const bool tool = is_tool();
    const bool serial = tool ? serial_open() : use_interface.interface != 0;
    const bool stray = take_stray_answers(serial);
    attempts = Attempts{};
    int r = tool ? tool_snd_data(b) : editor_snd_data(b);
    const bool ok = r == (tool ? 0 : 1);
    // The flag byte a tool's caller tests (KTBREAD on the cable: the BIOS byte).
    uint8_t& flags = !tool || (!serial && program() == Program::ktbread) ? bios_kb_flag2 : kb_flag2;
    const int64_t window = tool ? tool_window() : cs(serial ? 40 : 400);
    if (ok && (stray || (attempts.silent && second_answer(serial, window, flags)))) {
        // Acknowledged, but the keyboard may hold the byte twice: no success.
        sent_state = Sent::duplicated;
        if (tool) flags |= 0x80;
        r = tool ? 1 : 0;
    }
    if (r != (tool ? 0 : 1)) ++failures;
    return r;
}

uint8_t kbc_write(uint8_t b) {
    kb_flag2 = 0;
    platform::Line* line = cable();
    if (!line) {
        kb_flag2 |= 0x01;
        kbc_status = 0x02;
        if (program() == Program::kbsend) output().text("FE (3)\n");
        return 0xFE;
    }
    last_kbd = 0;
    if (!line->write_byte(b, kControllerWaitUs)) {
        // The byte never left: the controller stayed busy (stage 1).
        kb_flag2 |= 0x01;
        kbc_status = 0x02;
        if (program() == Program::kbsend) output().text("FE (3)\n");
        return 0xFE;
    }
    kbc_status = 0x00;
    return kbc_status;
}

int ship_it(uint8_t) {
    return 0;
}

namespace {
void tools_exit() {
    enable_bioskey();
}
}  // namespace

int disable_bioskey() {
    if (is_tool()) {
        static bool registered = false;
        if (!registered) {
            registered = std::atexit(tools_exit) == 0;
        }
        cable();
        drain_cable();
        handler = Handler::tool;
        return 1;
    }
    if (!scan_ring.exists()) scan_ring.buf.assign(kScanRing, 0);
    cable();
    drain_cable();  // what came before the exchange is not captured
    scan_ring.clear();
    pass_keys = 0;
    handler = Handler::capture;
    return 1;
}

int enable_bioskey() {
    if (is_tool()) {
        if (handler == Handler::tool) handler = Handler::bios;
        return 1;
    }
    if (scan_ring.exists()) {
        drain_cable();
        handler = Handler::bios;
        scan_ring.free();
    }
    return 1;
}

uint8_t get_scan_code() {
    drain_cable();
    uint8_t b = 0;
    return scan_ring.get(b) ? b : 0;
}

int clear_kb_buffer(int pass) {
    if (!scan_ring.exists()) return 0;
    drain_cable();
    scan_ring.clear();
    pass_keys = pass;
    return 1;
}

int windows(int& major, int& minor) {
    major = minor = 0;
    return 0;
}

int test_msdos() {
    int major, minor;
    if (msdos_mode == 1) msdos_mode = windows(major, minor) == 0 ? 1 : 0;
    return msdos_mode;
}

int open_keyboard() {
    static bool registered = false;
    if (!registered) registered = std::atexit(close_keyboard) == 0;
    if (!recbuf.exists()) recbuf.buf.assign(kKbreadRing, 0);
    cable();
    drain_cable();
    handler = Handler::kbread;
    return 1;
}

void close_keyboard() {
    if (!recbuf.exists()) return;
    handler = Handler::bios;
    recbuf.free();
}

uint8_t read_keyboard_code() {
    drain_cable();
    uint8_t code = 0;
    if (!recbuf.get(code)) return 0;
    const uint8_t c = make_code_char(code);
    return c ? c : 0x40;
}

}  // namespace kblink
