// The input field editor: one line of text edited in place with scrolling, insert and
// overwrite, selection, word movement, clipboard slots and mouse positioning; the type checks
// that decide whether the user may leave the field; date arithmetic.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tui/field.h"

namespace tui {

// Working state of one `edit_field` call.
struct FieldEditState {
    FieldRecord field;  // copy of the caller's record (row and column resolved)
    int frame = 0;      // the frame the field lives in
    std::string work;   // `length` characters, blank padded
    // With FieldRecord::characters, the character of each cell of `work`; else empty.
    std::u32string characters;
    int cursor = 0;   // cursor index into work
    int first = 0;    // first visible index
    int anchor = -1;  // selection anchor; negative: no selection
    int sel_end = 0;  // selection end (the other side of the anchor)
    bool dragging = false;
};

// Clipboard: 12 slots of 80 characters, shared by every field for the whole run.
extern std::array<std::array<char, 81>, 12> clipboard_slots;

// Edits the field; returns the key code that ended the input. The caller's buffer holds the
// new text (blank padded, zero-terminated unless flag 0008h); Esc, F12 and the time-out 999
// put the old text back first.
int edit_field(FieldRecord* field);

// 1 when the working text is valid for its type (it may be reformatted), else 0: the cursor
// then stands on the offending position, `help_reference` names the explaining help text and
// the bell sounds.
int check_field_text(FieldEditState& state);

// Cursor, selection end and first visible index to 0.
void cursor_to_line_start(FieldEditState& state);

// Date arithmetic on a "dd.mm.yy" text (80-99 = 1980-1999, 00-79 = 2000-2079): an invalid
// date gives -1 and leaves the text alone; otherwise `days` is added, the text rewritten and
// the weekday returned (0 Monday ... 6 Sunday).
int32_t add_days_to_date(char* text, int16_t days);

// Day number of a date (1 = 1 January 1980), and back. Used by `add_days_to_date`.
int32_t day_number(int day, int month, int years_since_1980);
void date_of_day_number(int32_t number, int& day, int& month, int& years_since_1980);

// CP437 case conversion including the accented letters.
uint8_t to_upper437(uint8_t c);
uint8_t to_lower437(uint8_t c);

// Validator for key contents in brace notation (type 10): true when the whole text converts.
// The library's default uses the text-to-scan-code conversion of the current language.
using KeyTextCheck = bool (*)(const std::string& text);
extern KeyTextCheck key_text_check;

}  // namespace tui
