// Mouse regions (mouse keys): clickable screen areas with key codes, in a priority list; the
// mouse poll with press, release, drag and auto-repeat; the scroll bar.
#pragma once

#include <cstdint>

namespace tui {

// A region as callers pass and receive it: row and column 1-based within the frame.
struct MouseRegion {
    uint8_t row = 0;
    uint8_t column = 0;
    uint8_t height = 0;
    uint8_t width = 0;
    uint16_t code = 0;
    uint8_t type = 0;
};

// Region type bits.
enum RegionType : uint8_t {
    kRegionLeaves = 0x01,   // entering it from another region with a button held = leaving
    kRegionDrag = 0x02,     // position tracked relative to the frame while the left is held
    kRegionRepeat = 0x04,   // auto-repeat: after 25 hundredths, then every 3
    kRegionRelease = 0x08,  // release reports 993 instead of 995
    kRegionMotion = 0x10,   // every move while held is reported
    kRegionCovered = 0x80,  // works while the frame is covered (library only)
};

// A list entry: absolute screen coordinates, inclusive.
struct RegionEntry {
    uint8_t frame = 0;
    uint8_t type = 0;
    int16_t top = 0, bottom = 0, left = 0, right = 0;
    uint16_t code = 0;
};

extern uint8_t mouse_frame;         // frame of the region of the last mouse event (0 none)
extern uint8_t mouse_x;             // its row relative to that frame (1 = top row)
extern uint8_t mouse_y;             // its column relative to that frame
extern uint16_t last_mouse_status;  // key code of the last poll (0 = nothing)

// `_mousekey` ops.
enum MousekeyOp : int {
    kMkRegister = 1,    // register the record's region (type bit 80h cleared)
    kMkPoll = 2,        // poll the mouse once; result a key code or 0
    kMkRemoveAll = 3,   // remove all regions of the frame
    kMkRemoveLast = 4,  // remove the frame's highest-priority region into the record
    kMkNormal = 7,      // buttons normal
    kMkSwapped = 8,     // buttons swapped
    kMkQuery = 9,       // 1 when swapped
};

int _mousekey(int op, MouseRegion* record);
int mousekey(int handle, int op, MouseRegion* record);

// Inserts a region for a frame (record coordinates relative to the frame): directly after the
// frame's last region, or at the end of the list for a frame without regions.
void insert_mouse_region(int handle, const MouseRegion* record);
// Moves all regions of the top frame, in order, to the end of the list.
void raise_top_frame_regions();
// Shift the top frame's regions by one cell, or by the given rows and columns.
void shift_top_regions_left();
void shift_top_regions_right();
void shift_top_regions_up();
void shift_top_regions_down();
void move_top_regions(int rows, int columns);
// Shifts the regions of any frame (used when a frame that is not on top moves).
void shift_frame_regions(int handle, int rows, int columns);

// The mouse driver call: AX = function; BX, CX, DX in and out. Without a driver every call
// returns 0 and clears the outputs.
int mouse_driver(int function, int* bx, int* cx, int* dx);

// The region list (entry 0 is the whole screen, frame 0, code 998, type 08h).
int region_count();
const RegionEntry& region_at(int index);

// Scroll bar record.
struct ScrollBar {
    uint8_t row = 0;
    uint8_t column = 0;
    uint8_t length = 0;      // cells, at least 4
    uint16_t positions = 0;  // number of positions
    uint16_t position = 1;   // current, 1..positions
    uint8_t flags = 0;       // 01h vertical
};
// Draws the bar in the current frame, waits for a key with `wait_key` mode 10 and returns the
// key code that ended the call; arrow and track clicks and Up/Down (Left/Right) change the
// record's position.
int run_scrollbar(ScrollBar* bar);

// Library internals: the mouse poll state is reset when mouse handling is installed.
void mouse_reset_state();
// True while a button is held (for blocking waits: an auto-repeat may be due).
bool mouse_button_held();
// Microseconds until an auto-repeat report is due, or -1 when none is pending.
int64_t mouse_repeat_due_us();

}  // namespace tui
