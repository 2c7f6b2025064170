// Frame-system helpers shared between the library's own files; not for callers.
#pragma once

#include <array>
#include <cstdint>

#include "tui/frame.h"

namespace tui {

// Whether a frame's cursor bar is on its cells now (it is taken off while covered).
extern std::array<bool, kFrames> bar_shown;
// Take the recorded cursor bar off a frame's cells / put it back.
void bar_off(int handle);
void bar_on(int handle);
// Scrolls the inside of a frame (ops 30-33) by `amount` and redraws it.
void scroll_inside(int handle, int op, int amount);
// Writes one cell to the screen through the output mode.
void put_screen_cell(int row, int column, uint16_t cell);
// Forgets every frame and the output mode, so that the next call sets everything up again.
void frame_reset();

}  // namespace tui
