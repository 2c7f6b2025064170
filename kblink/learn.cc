// The interface record, its parameter string and the two learning procedures.
#include "kblink/learn.h"

#include <cctype>

#include "kblink/internal.h"
#include "kblink/serial.h"
#include "kblink/wire.h"
#include "platform/clock.h"

namespace kblink {

// Finds the serial format a keyboard answers to, and converts between the parameter string and the
// interface record. Both searches put each candidate in place of the string's last character, open
// the port with it, send probe bytes and close the port again. The first right answer overwrites
// the marked string, so later calls return at once; a failed search leaves the mark.
UseInterfaceRecord use_interface;
std::string com_parameter_string;

// The record's default, 9600,O,8,1, stands first and again in its regular place, so a search that
// finds nothing tries it twice.
const std::array<const char*, 25> kEditorCandidates = {
    "9600,O,8,1",  "38400,O,8,1", "38400,E,8,1", "38400,N,8,1", "19200,E,8,1",
    "19200,O,8,1", "19200,N,8,1", "9600,E,8,1",  "9600,O,8,1",  "9600,N,8,1",
    "4800,E,8,1",  "4800,O,8,1",  "4800,N,8,1",  "2400,E,8,1",  "2400,O,8,1",
    "2400,N,8,1",  "1200,E,8,1",  "1200,O,8,1",  "1200,N,8,1",  "600,E,8,1",
    "600,O,8,1",   "600,N,8,1",   "300,E,8,1",   "300,O,8,1",   "300,N,8,1",
};

// Eight rates from fast to slow, each with E, O and N. All use 8 data bits and 1 stop bit.
const std::array<const char*, 24> kToolCandidates = {
    "38400,E,8,1", "38400,O,8,1", "38400,N,8,1", "19200,E,8,1", "19200,O,8,1", "19200,N,8,1",
    "9600,E,8,1",  "9600,O,8,1",  "9600,N,8,1",  "4800,E,8,1",  "4800,O,8,1",  "4800,N,8,1",
    "2400,E,8,1",  "2400,O,8,1",  "2400,N,8,1",  "1200,E,8,1",  "1200,O,8,1",  "1200,N,8,1",
    "600,E,8,1",   "600,O,8,1",   "600,N,8,1",   "300,E,8,1",   "300,O,8,1",   "300,N,8,1",
};

namespace {

bool wants_learning(const std::string& s) {
    return s.find_first_of("?*") != std::string::npos;
}

// Sends one byte and waits up to 0.4 s for a nonzero answer (0 when none came).
uint8_t probe(uint8_t b) {
    putcom(b);
    // One absolute deadline covers the whole wait, so waking without a usable byte does not extend
    // the 0.4 s.
    const int64_t deadline = platform::now_us() + 400'000;
    for (;;) {
        if (const uint8_t v = getcom()) return v;
        if (!detail::wait_line(detail::serial_line(), deadline)) return getcom();
    }
}

// Needs a non-empty string, which wants_learning ensures: "COM1:?" becomes "COM1:9600,O,8,1".
std::string test_string(const std::string& s, const char* candidate) {
    return s.substr(0, s.size() - 1) + candidate;
}

}  // namespace

int learn_com_parameter() {
    if (!wants_learning(com_parameter_string)) return 0;
    Output& out = output();
    out.learn_begin();
    int found = 0;
    for (const char* c : kEditorCandidates) {
        if (out.interrupted()) break;
        const std::string test = test_string(com_parameter_string, c);
        out.learn_print("\nChecking " + test);
        if (open_rs232(test.c_str(), 1) != 0) break;
        // The declarators run left to right, so the bytes go out in this order. All three are sent
        // even when the first stays unanswered: a silent candidate costs 3 x 0.4 = 1.2 s.
        const uint8_t a = probe(0x50), b = probe(0x43), e = probe(kEcho);
        close_rs232();
        // Asked before the answers are compared, so a stop during the probes wins over a match.
        if (out.interrupted()) break;
        if (a == kResend && b == kResend && e == kEcho) {
            com_parameter_string = test;
            parse_use_interface(use_interface, test);
            out.learn_print(" ok          \nCOM parameter set to '" + test + "'");
            found = 1;
            break;
        }
        out.learn_print(" not ok     ");
    }
    // The user stopped it: the string keeps its learning mark.
    if (found == 0 && out.interrupted()) {
        out.learn_print(" stopped\nCOM parameter not learned");
        found = -1;
    }
    out.learn_end();
    return found;
}

int learn_rs232_parameter(std::string& s) {
    if (!wants_learning(s)) return 0;
    Output& out = output();
    for (const char* c : kToolCandidates) {
        const std::string test = test_string(s, c);
        out.text("\nTesting '" + test + "'");
        if (open_rs232(test.c_str(), 1) != 0) break;
        const uint8_t e = probe(kEcho);
        close_rs232();
        if (e == kEcho) {
            s = test;
            const char* noun = program() == Program::ktbread ? "parameters" : "parameter";
            out.text(std::string(" ok\nSet COM ") + noun + " to '" + test + "'\n");
            return 1;
        }
        out.text(" not ok ");
    }
    out.text("\n");
    return 0;
}

namespace {
// Leading decimal digits at `pos` (0 when none).
unsigned long leading_number(std::string_view s, size_t pos) {
    unsigned long v = 0;
    // Once v has nine digits, further ones are skipped; it stays at or below 999,999,999, which
    // fits a 32-bit unsigned long.
    for (; pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])); ++pos)
        if (v < 100'000'000) v = v * 10 + static_cast<unsigned long>(s[pos] - '0');
    return v;
}
}  // namespace

// Writes each field as it is read and returns at the first gap, leaving the rest of `r` as it was:
// "com2:19200,n" sets interface, baud and parity but not the data and stop bits.
void parse_use_interface(UseInterfaceRecord& r, std::string_view s) {
    auto upper = [](char c) {
        return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    };
    if (s.size() < 4) {
        r.interface = 0;
        return;
    }
    std::string head;
    for (char c : s.substr(0, 4)) head.push_back(upper(c));
    if (head == "COM1") {
        r.interface = 1;
    } else if (head == "COM2") {
        r.interface = 2;
    } else {
        r.interface = 0;
        return;
    }
    if (s.size() <= 5) return;
    size_t pos = s.find(':');
    if (pos == std::string_view::npos) return;
    r.baud = static_cast<uint16_t>(leading_number(s, pos + 1));
    // A "*" or "?" after the colon has no digits and reads as 0, which marks the format as still
    // to be learned.
    if (r.baud == 0) return;
    if ((pos = s.find(',', pos + 1)) == std::string_view::npos) return;
    if (pos + 1 < s.size()) r.parity = upper(s[pos + 1]);
    if ((pos = s.find(',', pos + 1)) == std::string_view::npos) return;
    r.data_bits = static_cast<uint8_t>(leading_number(s, pos + 1));
    if ((pos = s.find(',', pos + 1)) == std::string_view::npos) return;
    r.stop_bits = static_cast<uint8_t>(leading_number(s, pos + 1));
}

std::string make_com_parameter_string(const UseInterfaceRecord& r) {
    if (r.interface == 0) return "";
    char buf[40];
    if (r.baud == 0) {
        std::snprintf(buf, sizeof buf, "COM%d:*", r.interface);
    } else {
        std::snprintf(buf, sizeof buf, "COM%d:%u,%c,%d,%d", r.interface, r.baud, r.parity,
                      r.data_bits, r.stop_bits);
    }
    return buf;
}

}  // namespace kblink
