// The printer device: KTBPRN names a file to append to or, as "|command", a command that
// receives the print on its standard input; without KTBPRN the command is "lp" when it is
// installed.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace platform {

// An open printer: a stream, and the command's process when the printer is a command.
struct PrinterStream {
    FILE* stream = nullptr;
    pid_t child = -1;
};

// What the printer is: KTBPRN, else "|lp" when lp is on the PATH, else empty (no printer).
std::string printer_target();

// Opens the printer ("ready" means it could be opened). A command runs without a shell when it
// is plain words, and through /bin/sh -c when KTBPRN itself holds shell syntax; nothing but
// KTBPRN ever goes into the command. Returns false with errno set when it cannot be opened.
bool open_printer(PrinterStream& printer);

// Flushes and closes the printer and waits for its command. Returns 0, or an errno value when
// writing failed or the command did not end successfully (EIO).
int close_printer(PrinterStream& printer);

}  // namespace platform
