// The download tools' common run: command line, serial port or cable, the file check and the
// download exchange with its progress line. KBCOPY and both KTBCOPY builds differ only in the
// options they take and in their link variant (kblink::Program).
#pragma once

#include "kblink/link.h"

namespace tools {

// Runs KBCOPY (Program::kbcopy) or a KTBCOPY build (ktbcopy, ktbcopy_led) on the command
// line; returns the exit code: 0 download complete; 1 usage, help, version, file not
// found or no key-table image; 2 no file name or invalid serial parameter; 5 no memory for the
// receive buffer or the download was not complete.
int run_download_tool(kblink::Program p, int argc, char** argv);

}  // namespace tools
