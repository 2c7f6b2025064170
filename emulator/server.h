// Serves the emulated keyboard to one host at a time: on the virtual line (a listening Unix
// socket, framed) or on a pseudo-terminal (raw bytes; the line settings are read from the pty).
// Single-threaded; every wait blocks in poll() until input, room to send, a due answer or a
// signal.
#pragma once

#include <string>

#include "emulator/keyboard.h"

namespace emulator {

struct ServeOptions {
    std::string socket_path;  // empty: serve a pseudo-terminal
    long socket_group = -1;   // the group the socket is given (mode 0660); -1: mode 0600
    std::string eeprom_file;  // where the EEPROM is kept between runs (empty: not kept)
    bool verbose = false;     // log exchanges to standard error
    int64_t slow_us = 0;      // delay of every answer
};

// Runs until SIGINT or SIGTERM (or a fatal error). Prints the path to attach as the first line
// on standard output. Returns the exit status.
int serve(Keyboard& kb, const Config& cfg, const ServeOptions& opt);

// Saves the EEPROM beside `path`, synced, and renames it over; false with errno set on failure
// (the old file then stays).
bool save_eeprom(const Keyboard& kb, const std::string& path);

}  // namespace emulator
