// The safe write of KBCOPY and KTBCOPY (/S): the keyboard's table is read and kept as a backup
// file first, the new table is written only when it differs, read back and compared, and on a
// mismatch the backup is written back and checked in its turn.
#pragma once

#include <string>

#include "kblink/link.h"

namespace tools {

// Exit codes of the safe write besides 0 (the new table is in the keyboard, checked by reading
// it back, or it was there already) and the usage and file codes of the tools.
inline constexpr int kExitOldTable = 6;      // the keyboard holds its old table, checked
inline constexpr int kExitStateUnknown = 7;  // neither the new nor the old table could be checked

// Writes the image `file` into the keyboard as above, keeping the table read first in
// `backup`. The serial port is open when `serial` is set; else the keyboard is on the cable.
int safe_write(kblink::Program p, const std::string& file, const std::string& backup,
               bool checksum_test, bool serial);

}  // namespace tools
