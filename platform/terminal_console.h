// The console on a real terminal: ncursesw shows the video buffer, sending only changed
// cells; terminal input is decoded into BIOS key words and mouse reports. The terminal is
// restored on every way out: normal exit, fatal errors and deadly signals.
#pragma once

#include <memory>

#include "platform/console.h"

namespace platform {

// Opens the terminal on standard input and output. Ends the program with a message and
// status 1 when there is no usable terminal.
std::unique_ptr<Console> open_terminal_console();

// Restores the terminal now (safe to call more than once and when it was never opened).
void restore_terminal();

}  // namespace platform
