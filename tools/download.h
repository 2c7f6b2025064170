// The download tools' common run: command line, serial port or cable, the file check and the
// download exchange with its progress line. KBCOPY and both KTBCOPY builds differ only in the
// options they take and in their link variant (kblink::Program).
#pragma once

#include <cstdio>

#include "kblink/link.h"

namespace tools {

// Runs KBCOPY (Program::kbcopy) or a KTBCOPY build (ktbcopy, ktbcopy_led) on the command
// line; returns the exit code: 0 download complete; 1 usage, help, version, file not
// found or no key-table image; 2 no file name or invalid serial parameter; 5 no memory for the
// receive buffer or the download was not complete.
// /S[:backup] makes it a safe write (tools/safe_write.h).
int run_download_tool(kblink::Program p, int argc, char** argv);

// The download exchange's result: bytes counted as sent (the magic included), and whether it
// ended with the abort report.
struct DownloadOutcome {
    long counter = 0;
    bool aborted = false;
    // Every byte of an image of `size` bytes went out and the keyboard took the end.
    bool complete(long size) const { return counter == size && !aborted; }
};

// Sends the image in `f` (read from its fifth byte on, `size` bytes in all) with the progress
// line "Downloading ( )" and its end text; the cable's handler must be the tool's. KBCOPY goes
// on after an unacknowledged character (and then reports the abort at the end), but stops after
// two in a row. The KTBCOPY builds stop at the first.
DownloadOutcome download(kblink::Program p, FILE* f, long size, bool checksum_test, bool serial);

}  // namespace tools
