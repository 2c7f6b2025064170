// The keyboard picture of every model and the position names of the keys.
#pragma once

#include <string_view>

namespace editor {

// Shows the picture of the current model and lets the user choose a key. Returns 10000 + key
// number of the chosen key, or the key code that ended the picture (Esc 1097, close box 990, or
// any code the picture does not handle).
int get_key_pos();
// Opens the picture frame of the current model and draws it: module lines, labels (in colour
// 17 when the key is assigned) and their mouse regions. Returns the frame, or -1 when it
// cannot be opened. get_key_pos runs it; tests look at it.
int draw_picture();
// The position name of 10000 + key number on the current model ("A01", "M1H"); "???" for a
// number outside 10000-10999.
const char* number_to_key_pos(int code);
// 10000 + the first key number whose position name is `name` on the current model; 0 when none.
int key_pos_to_number(std::string_view name);

}  // namespace editor
