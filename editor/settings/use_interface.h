// Use interface: where the keyboard hangs and the serial format the transfers use.
#pragma once

namespace editor {

// The "Use ..." dialogs: where the keyboard hangs and its serial format. Returns Enter (1093)
// when the dialogs ended with Enter: use_interface then holds the choice and
// com_parameter_string has been rebuilt from it ("" for the cable, "COM%d:%u,%c,%d,%d", or
// "COM%d:*" to learn), so the caller need not rebuild it. Any other result (Esc, time-out)
// leaves both as they were.
int edit_use_interface();

}  // namespace editor
