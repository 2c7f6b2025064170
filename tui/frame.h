// Frames: the stack of overlapping windows with save buffers, borders, titles, shadows and
// close boxes; the cursor and cursor bar; colour codes; the fatal-error exit; timing helpers.
//
// Every drawing goes through a frame's save buffer and is shown by the drawing rule: each
// screen cell shows the cell of the topmost frame covering it (frame 0 is the whole screen as
// found at start). Coordinates are 1-based. Names beginning with an underscore act on the
// current frame (`frame_handle`); the names without it take a frame handle first.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tui {

struct MenuTitle;  // the menu-bar entry list, tui/menu_types.h

// Frame descriptor, as callers pass it to op 0 and receive it back.
struct FrameDescriptor {
    int16_t row = 1;                  // screen row of the top-left cell (may lie off the screen)
    int16_t column = 1;               // screen column of the top-left cell
    uint8_t height = 0;               // rows, border included
    uint8_t width = 0;                // columns, border included
    uint8_t text_attr = 0x07;         // blanks and colour code 0
    uint8_t border_attr = 0x07;       // border, close box and colour code 17
    uint8_t flags = 0;                // FrameFlag bits
    const char* title = nullptr;      // zero-terminated CP437, or null
    const MenuTitle* menu = nullptr;  // menu-bar entry list, or null
};

enum FrameFlag : uint8_t {
    kBorderMask = 0x03,  // 0 none, 1 single line, 2 double line, 3 solid block
    kBorderSingle = 0x01,
    kBorderDouble = 0x02,
    kBorderBlock = 0x03,
    kKeepHighlights = 0x04,  // the frame below keeps its own colours while covered
    kFixed = 0x08,           // cannot be moved by keys, mouse or the move ops
    kCentre = 0x10,          // centred on the screen when opened
    kCloseBox = 0x40,        // "[■]" at row 1, column 3
};

// `_frame` ops.
enum FrameOp : int {
    kOpOpen = 0,         // open from the descriptor; result the new handle or -1
    kOpRaiseBottom = 1,  // bring the bottom-most open frame to the top
    kOpRaiseSecond = 2,  // bring the frame below the top frame to the top
    kOpRaise = 3,        // bring frame `argument` to the top
    kOpQuery = 4,        // copy the current frame's descriptor out
    kOpClose = 5,        // close the current frame; result the new top frame
    kOpOutputMode = 6,   // output mode `argument`: 0 video buffer, 1 BIOS, 2 ANSI on stdout
    kOpLeft = 10,
    kOpRight = 11,
    kOpUp = 12,
    kOpDown = 13,
    kOpLeftEdge = 20,
    kOpRightEdge = 21,
    kOpTopEdge = 22,
    kOpBottomEdge = 23,
    kOpScrollLeft = 30,  // scroll the inside by `argument` columns or rows
    kOpScrollRight = 31,
    kOpScrollUp = 32,
    kOpScrollDown = 33,
    kOpMoveTo = 40,    // move to the descriptor's row and column
    kOpRecolour = 41,  // new text and border attributes from the descriptor
    kOpClear = 42,     // blank the contents, redraw the border
    kOpReread = 43,    // take the screen under the (top) frame into its save buffer
};

constexpr int kFrames = 21;  // frame 0 (the screen) and frames 1-20

// Save buffer: 7 header words, then height x width cells (low byte character, high byte
// attribute) row by row, border included.
enum SaveWord : int {
    kSaveCursorRow = 0,
    kSaveCursorCol = 1,  // may be width + 1
    kSaveBarRow = 2,
    kSaveBarCol = 3,
    kSaveBarLength = 4,  // 0 = no bar
    kSaveBarAttr = 5,
    kSavePlain = 6,  // nonzero: shown in the text attribute while covered
    kSaveHeader = 7,
};

extern std::array<FrameDescriptor, kFrames> frame_descriptors;  // descriptors by handle
extern std::array<std::vector<uint16_t>, kFrames> frame_saves;  // save buffers; empty = slot free
extern std::array<int, kFrames> frame_below;  // handle of the frame directly below
extern int frame_handle;                      // the current frame
extern int top_frame;                         // the topmost frame (0 while none is open)
extern bool frame_install;                    // the frame system has been set up

// Colours of the library's own drawing (editable): 0 menu text, 1 pull-down border,
// 3 menu hot letters, 4 blanks around a title, 5 title text, 6 shadow, 7-8 input fields.
extern std::array<uint8_t, 12> colour_table;
// Option bits: 01h mouse buttons swapped, 02h numbered menu entries, 04h hot letters in their
// own colour, 08h insert mode, 10h fields start selected, 40h shadows, 80h beep sounds.
extern uint16_t parameter;
enum ParameterBit : uint16_t {
    kParSwapButtons = 0x01,
    kParNumberedMenus = 0x02,
    kParHotLetters = 0x04,
    kParInsert = 0x08,
    kParSelectAll = 0x10,
    kParShadow = 0x40,
    kParBeep = 0x80,
};

// Cursor shapes (start line high byte, end line low byte).
extern uint16_t norm_cursor;    // 0607h
extern uint16_t insert_cursor;  // 0007h
extern uint16_t no_cursor;      // 2000h, invisible

// Colour codes for every drawing call.
enum ColourCode : int {
    kColText = 0,              // the frame's text attribute
    kColBorder = 17,           // the frame's border attribute
    kColBorderInverse = 0xEE,  // border attribute, fore- and background swapped, & 77h
    kColTextInverse = 0xFF,    // text attribute swapped the same way
};

// The frame op; when the result is 0 or more it becomes the current frame. The argument must
// be 0 except for ops 3, 6 and 30-33. A non-null descriptor receives the resulting frame's
// descriptor (the top frame's when the result is negative). Errors are fatal (`fatal_error`).
int _frame(int op, FrameDescriptor* descriptor, int argument);
// The same op for frame `handle` (it becomes current first). A handle that is not open is
// fatal error 170 for the ops that act on the frame (all but 0-3 and 6).
int frame(int handle, int op, FrameDescriptor* descriptor, int argument);

// Sets the frame's cursor (0 keeps a coordinate; row clamped to 1..height, column to
// 1..width + 1) and moves the hardware cursor there. Returns the previous position: row in
// the low word, column in the high word. `_locate(0, 0)` is the query.
uint32_t _locate(int row, int column);
uint32_t locate(int handle, int row, int column);
// Moves the hardware cursor to the frame's stored cursor.
void place_hardware_cursor(int handle);

// Draws a cursor bar of `length` cells at the frame's cursor, inverting the colour pair of
// `colour` (code 0: the text attribute). Returns the previous bar length.
int _txcursor(int length, int colour);
int txcursor(int handle, int length, int colour);

// Cursor state record: cursor row, cursor column, hardware cursor shape, bar row, bar column,
// bar length, bar attribute.
using CursorRecord = std::array<uint16_t, 7>;
// Op 0-6 return one field of the record, 10 returns 0, 11 restores everything from the
// record. Every op but 11 first fills a non-null record.
int _cursor_data(int op, CursorRecord* record);
int cursor_data(int handle, int op, CursorRecord* record);

// In `count` cells from (row, column) of the frame: foreground A becomes B, background B
// becomes A; the cells are refreshed on the screen.
void cursor_bar(int handle, int row, int column, int a, int b, int count);

// Colour code to attribute for a frame (a handle outside 0..20 counts as the screen, frame 0).
uint8_t colour_attribute(int handle, int code);

// `value` clamped into low..high.
int clamp_to_range(int value, int low, int high);

// Timer in hundredths of a second since midnight. With hundredths = 0 stores the present time
// into `timer` and returns 0; otherwise 1 while fewer than `hundredths` have passed since
// `timer`, else 0. A start later than now counts as the day before.
int wait_timer(int32_t& timer, int hundredths);

// The bell, when `parameter` bit 80h is set; waits 7 hundredths. Returns 0.
int sound_bell();

// Fatal error: shuts input handling down, shows "Fatal error %d" in a red box, waits for Esc
// and ends the program with the code as exit status. Code 0 does nothing and returns 0.
int fatal_error(int code);

// Current output mode (0, 1 or 2).
int output_mode();

// Library internals used by the other parts of the library.

// Sets the frame system up if that has not happened yet.
void frame_init();
// True when `handle` is an open frame (0 counts as open once set up).
bool frame_open(int handle);
// The save-buffer cell at a 1-based row and column of a frame.
uint16_t& frame_cell(int handle, int row, int column);
// Shows the frame's cells rows r0..r1, columns c0..c1 (frame coordinates) on the screen.
void refresh_frame_cells(int handle, int r0, int c0, int r1, int c1);
// Redraws screen rows and columns (inclusive, clipped) by the drawing rule.
void refresh_screen(int top, int left, int bottom, int right);

}  // namespace tui
