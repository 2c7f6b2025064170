// The free-byte count of the image in the status row, and the boxes for a table that grows
// too large for the keyboard's EEPROM.
#pragma once

namespace editor {

// Sizes the image, shows "Free: %4d" and the modified mark in the status row; with flag 1
// warns when fewer than 40 bytes are left; reports a table too large for the EEPROM.
void check_ktb_size(int flag);
// Shows the free bytes and the modified mark only, without the warnings.
void show_free_bytes();

}  // namespace editor
