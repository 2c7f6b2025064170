// The image size display and the keyboard transfers of the File menu: writing the table into
// the keyboard, reading it back, and choosing the interface.
#pragma once

namespace editor {

// Sizes the image, shows "Free: %4d" and the modified mark in the status row; with flag 1
// warns when fewer than 40 bytes are left; reports a table too large for the EEPROM.
void check_ktb_size(int flag);
// Shows the free bytes and the modified mark only, without the warnings.
void show_free_bytes();

// Builds the image and downloads it into the keyboard; returns the key code that closed its box.
// The table and `modified` are never changed by a write.
int ktb_write();

// Uploads the keyboard's image and loads it; returns the key code that closed its box. The
// table is replaced only by a complete upload (the keyboard's end byte, nothing but hex digits,
// an image size that fits what arrived); otherwise it stays as it was and the box says why.
int ktb_read();
// True when the last ktb_read replaced the table. Read keytable clears `modified` and enables
// Save, Save as and Write keytable only then.
bool ktb_read_loaded();

// The "Use ..." dialogs: where the keyboard hangs and its serial format. Returns Enter (1093)
// when the dialogs ended with Enter: use_interface then holds the choice and
// com_parameter_string has been rebuilt from it ("" for the cable, "COM%d:%u,%c,%d,%d", or
// "COM%d:*" to learn), so the caller need not rebuild it. Any other result (Esc, time-out)
// leaves both as they were.
int edit_use_interface();

}  // namespace editor
