// The message boxes every screen of the editor uses, the clickable labels, and the
// function-key line of the status row.
#pragma once

#include <cstdint>
#include <string_view>

#include "tui/frame.h"

namespace editor {

// Opens a box centred on the screen with a double border (or `border`); returns its handle.
int open_box(int height, int width, uint8_t text_attr, uint8_t border_attr,
             uint8_t border = tui::kBorderDouble);
// Prints `text` centred on `row` of box `frame`, cut to the box's width less four.
void print_centred(int frame, int row, std::string_view text);
// Waits until Enter, Esc (the boxes' " Ok " buttons) or the key time-out answers a box; returns
// that code.
int wait_box_answer();

// Message boxes: the text (printf format, at most 99 characters) centred in a box of 5 rows by
// 74 columns, with an " Ok " button that acts as Esc. Each waits for Enter, Esc, the button
// or the key time-out and returns that key code. Yellow on blue, white on red, white on brown.
int show_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
int show_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
int show_warning(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A question: the text split into lines at its control characters, each centred from row 3
// down, with the buttons " RETURN = Yes " and " ESC = No ". "y"/"Y" count as Enter, "n"/"N"
// as Esc. Returns Enter (1093), Esc (1097) or the time-out (999).
int ask_yes_no(const char* text);

// Prints `text` in `frame` and registers a mouse region of its visible length that returns
// `code`. Row 0 is the middle row and a negative row counts from the bottom (-1 the last inside
// row); column 0 centres the text and a negative column counts from the right (-1: the text
// ends in the last inside column).
void add_button(int frame, int row, int column, const char* text, int code);

// Writes a function-key line into columns 1-45 of the status row of the main frame: a "~"
// prints the next character in colour 20, all others in colour 23, padded with blanks.
void show_help_line(const char* text);

}  // namespace editor
