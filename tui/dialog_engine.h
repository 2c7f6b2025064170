// The dialog form engine: template lines with field markers, buttons and hot letters become a
// dialog of choice groups, check boxes, action fields, choice lists and input fields that
// edits the caller's buffers in place.
#pragma once

#include <cstdint>

#include "tui/field.h"
#include "tui/frame.h"

namespace tui {

// Form record: owned by the caller and kept between calls.
struct FormRecord {
    const char* const* lines = nullptr;  // template lines
    uint8_t row_offset = 0;              // frame row of the first line
    uint8_t column_offset = 0;           // frame column where every line starts
    uint8_t line_count = 0;
    uint8_t flags = 0;     // FormFlag bits
    uint8_t hot_attr = 0;  // attribute of hot letters
    uint8_t current = 0;   // field that gets the cursor first; on return the last one
    int left_by = 0;       // after kDlgLeft: the key that left the field
};

enum FormFlag : uint8_t {
    kFormPlainWait = 0x01,  // keys without menu-bar handling
    kFormNoPaging = 0x02,   // PgUp, PgDn and their Ctrl forms refused
    kFormNoCtrl = 0x04,     // Ctrl-letters refused
    kFormNoFKeys = 0x08,    // function keys refused
    kFormNoEsc = 0x10,      // Esc and F12 refused
    kFormOwnFrame = 0x20,   // mouse events of other frames and Alt-Tab ignored
    kFormMenu = 0x40,       // menu form (pull-down menus)
    kFormNoRedraw = 0x80,   // mode 1 does not redraw the lines
};

// Dialog key codes besides those of the key wait.
enum DialogCode : int {
    kDlgField = 4000,   // + 10 x field + option: mouse press on a field
    kDlgButton = 5000,  // + button number: mouse press on a button
    // A followed input field was left with a changed text; `current` is the field the key
    // went to and `left_by` the key (a button's key for a button pressed).
    kDlgLeft = 5050,
};

// Runs a dialog. Mode 0 opens a frame from `descriptor` and runs the dialog in it (-1 when
// the open fails); mode 1 runs it again in the current frame; mode 2 closes the current frame
// and returns 0. Returns the key code that ended the dialog; Esc, F12 and the time-out
// restore every value buffer.
int run_dialog_form(int mode, FrameDescriptor* descriptor, FormRecord* form, FieldRecord* fields);

// Number of fields a template declares: the highest field number + 1.
int count_fields(const FormRecord& form);

}  // namespace tui
