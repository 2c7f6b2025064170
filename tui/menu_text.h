// Numbered library and menu texts: the library's own button and message texts, and the texts
// by number that the help file can replace.
#pragma once

#include <cstdint>

namespace tui {

// Library text by number: 1 "Enter", 2 "Esc=Cancel", 3 "F1=Help" (empty while no help
// reference is set), 4 "DOS-command", 5 the missing-resident-program message; else "".
const char* library_text(int number);

// The help file's text with that number, one trailing control character removed; built-in
// texts for 1, 2, 3, 1001, 1003, 1005 and 1008 when the help file has none; else null.
const char* get_menu_text(int number);
// Stores the address of text `number` into `target` when the text exists.
void set_menu_text(int number, const char*& target);
// Stores text `number` read as a number into `target` when it reads as 1..79.
void set_menu_byte(int number, uint8_t& target);

struct FormRecord;
struct FrameDescriptor;
// Widens a dialog frame to its longest template line and at least its title + 6.
void fit_frame_width(const FormRecord* form, FrameDescriptor* descriptor);

}  // namespace tui
