// The keyboard transfers of the File menu: writing the table into the keyboard and reading it
// back.
#pragma once

namespace editor {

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

}  // namespace editor
