// The console on a real terminal: ncursesw shows the video buffer, sending only changed
// cells; terminal input is decoded into BIOS key words and mouse reports. The terminal is
// restored on every way out: normal exit, fatal errors and deadly signals.
#pragma once

#include <memory>

#include "platform/console.h"

namespace platform {

// Opens the terminal on standard input and output. Ends the program with a message and
// status 1 when there is no usable terminal. The screen is the terminal's size at start, in
// its top-left corner; with `rows` and `cols` it is that size, centred in a larger terminal.
// Every size change repaints the whole screen at once; a terminal smaller than the screen
// shows one line asking to enlarge it, and its input waits until it is large enough again.
std::unique_ptr<Console> open_terminal_console(int rows = 0, int cols = 0);

// The terminal's present size (0 when unknown).
void terminal_size(int& rows, int& cols);

// Restores the terminal now (safe to call more than once and when it was never opened).
void restore_terminal();

}  // namespace platform
