// The field record shared by the input field editor and the dialog form engine, and the
// field-type and flag names.
#pragma once

#include <cstdint>
#include <string>

namespace tui {

// One field: an input field (types 0-10) or a dialog field (types 20-23).
struct FieldRecord {
    char* value = nullptr;  // the caller's value buffer
    char* extra = nullptr;  // type 0 allowed characters (null: all), type 8 mask,
                            // type 22 key code text, type 23 choice index text
    uint8_t row = 0;        // frame row (dialogs fill it in); 0 = the frame's cursor
    uint8_t column = 0;     // frame column of the first value character
    uint8_t type = 0;
    uint8_t length = 0;    // input: characters; 20: option text width; 21: text width
    uint8_t width = 0;     // input: visible width; 20: number of options; 22, 23: visible width
    uint8_t position = 0;  // input: first visible; 20: option under the cursor; 23: offset
    uint16_t flags = 0;    // FieldFlag bits
    uint8_t single = 0;    // input: decimals of types 1, 2; type 20: option count (1 = single)
    // Input fields in a dialog: leaving the field with another text than it had ends the
    // dialog (kDlgLeft), so that the caller can show what the new text stands for.
    bool followed = false;
    // Input fields that take any character the file system takes (file names): the text as
    // characters, read on entry and written back on exit (blank padded to `length`). A
    // character code page 437 lacks is kept here and shows as "?"; `value` receives the cells
    // as shown.
    std::u32string* characters = nullptr;
};

enum FieldType : uint8_t {
    kFieldText = 0,      // characters from the allowed set
    kFieldNumber = 1,    // non-negative number or expression
    kFieldSigned = 2,    // number that may be negative
    kFieldYesNo = 3,     // "j" or "n"
    kFieldFileName = 4,  // DOS file name
    kFieldTime = 5,      // hh:mm:ss
    kFieldDate = 6,      // dd.mm.yy
    kFieldAny = 7,
    kFieldMasked = 8,
    kFieldHex = 9,
    kFieldKeyText = 10,  // key content in brace notation
    kFieldChoice = 20,   // choice group (radio buttons) or single choice
    kFieldCheck = 21,    // check box
    kFieldAction = 22,   // action field
    kFieldList = 23,     // choice list
};

enum FieldFlag : uint16_t {
    kFlHidden = 0x0001,       // starts empty, shows blanks
    kFlNoMarkers = 0x0002,    // no scroll markers (dialogs: no brackets or arrows)
    kFlBlankOk = 0x0004,      // a field of blanks is always valid
    kFlFixed = 0x0008,        // all length characters are the value, no terminating zero
    kFlPoint = 0x0010,        // "." as decimal separator
    kFlWildcards = 0x0020,    // "*" and "?" in file names
    kFlNoEsc = 0x0040,        // Esc refused, F12 an ordinary function key
    kFlNoFKeys = 0x0080,      // function keys refused
    kFlNoMoves = 0x0100,      // Tab, arrows, paging keys and F5 refused
    kFlNoCtrl = 0x0200,       // Ctrl-letters refused
    kFlAllFrames = 0x0400,    // mouse events of other frames taken like own
    kFlCommands = 0x0800,     // key codes of 2000 and above end the input
    kFlPlainWait = 0x1000,    // keys read without menu-bar handling
    kFlNoClipboard = 0x2000,  // Ctrl-F and Alt-F keys end the input
    kFlUpper = 0x4000,        // upper case at the end
    kFlLower = 0x8000,        // lower case at the end
};

}  // namespace tui
