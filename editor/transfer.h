// The image size display and the keyboard transfers of the File menu: writing the table into
// the keyboard, reading it back, and choosing the interface.
#pragma once

// Sizes the image, shows "Free: %4d" and the modified mark in the status row; with flag 1
// warns when fewer than 40 bytes are left; reports a table too large for the EEPROM.
void check_ktb_size(int flag);
// Builds the image and downloads it into the keyboard; returns the key code that closed its box.
int ktb_write();
// Uploads the keyboard's image and loads it; returns the key code that closed its box.
int ktb_read();
// The "Use ..." dialogs: where the keyboard hangs and its serial format. Returns Enter or Esc.
int EditUseInterface();
