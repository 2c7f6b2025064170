// State shared by the files of the keyboard link (not for its users).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kblink/link.h"
#include "platform/line.h"

namespace kblink::detail {

// Who handles bytes received on the cable, as the program's interrupt handler would.
enum class Handler : uint8_t {
    bios,     // the BIOS: FAh/FEh set bios_kb_flag2 bits 4/5, make codes go to the console
    capture,  // the editor's intercept: bytes below FAh go to the capture ring
    tool,     // the tools' int09: last_kbd, kb_flag2 bit 4 for FAh, bit 5 for anything else
    kbread,   // KBREAD's new_int09: make codes to its ring
};
extern Handler handler;

// The cable line, opened on first use; nullptr when it cannot be opened.
platform::Line* cable();
// Lets the next use of the cable open it again when it could not be opened or went away (also
// while nobody read it), so a keyboard plugged in (again) while the program runs is found.
// Called once per exchange, never per byte.
void retry_cable();
// Handles what waits on the cable without blocking.
void drain_cable();
// Handles received bytes one by one until bit 4 or 5 of `flags` is set; what follows the
// answer stays in the line, as it would still be on its way to a handler that just saw it.
void drain_cable_until(const uint8_t& flags);
// Acknowledgements and resends the cable's handler has seen (channel.cc).
extern long cable_answers;
// True when an FAh or FEh waits unread in the serial buffer (serial.cc).
bool serial_answer_waiting();
// Handles what waits on the serial port without blocking (serial.cc).
void drain_serial();
platform::Line* serial_line();
// True when the serial buffer holds unread bytes.
bool serial_has_data();
// Blocks until `line` may have input or the monotonic deadline passes; false at the deadline,
// and at once when the user interrupts (Output::interrupted). A missing line just waits out the
// time (or the interruption).
bool wait_line(platform::Line* line, int64_t deadline_us);
// Closes the serial port and resets the driver's values (serial.cc).
void reset_serial();
// Forgets why an earlier serial line could not be opened (channel.cc).
void forget_serial_error();
// Opens a port's line with the installed opener.
std::unique_ptr<platform::Line> open_port_line(int port);

// Time per counted poll of the polled loops (kbc_write, KBREAD): one microsecond.
inline constexpr int64_t kPollUs = 1;

}  // namespace kblink::detail
