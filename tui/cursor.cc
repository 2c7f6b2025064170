// The frame cursor, the cursor bar, the cursor state record and colour codes.
#include <algorithm>

#include "platform/console.h"
#include "tui/console_bios.h"
#include "tui/frame.h"
#include "tui/frame_internal.h"

namespace tui {

// Keeps a text cursor and a highlighted bar for each frame in the header of its save buffer and
// shows them on the screen. locate moves the frame cursor and then the hardware cursor; txcursor
// lays the bar from the frame cursor onwards, so a caller places the cursor first. cursor_data
// reads or sets cursor, shape and bar as one record. The variants with a leading underscore act on
// the current frame.
uint8_t colour_attribute(int handle, int code) {
    // Exchanges foreground and background and drops the bright and blink bits: 1Eh becomes 61h.
    auto swapped = [](uint8_t a) { return static_cast<uint8_t>(((a << 4) | (a >> 4)) & 0x77); };
    const FrameDescriptor& d = frame_descriptors[handle >= 0 && handle < kFrames ? handle : 0];
    switch (code) {
        case kColText:
            return d.text_attr;
        case kColBorder:
            return d.border_attr;
        case kColBorderInverse:
            return swapped(d.border_attr);
        case kColTextInverse:
            return swapped(d.text_attr);
        // Other codes are taken as the attribute itself.
        default:
            return static_cast<uint8_t>(code);
    }
}

void place_hardware_cursor(int handle) {
    frame_init();
    if (!frame_open(handle)) return;
    const FrameDescriptor& d = frame_descriptors[handle];
    const std::vector<uint16_t>& b = frame_saves[handle];
    const int r = d.row + b[kSaveCursorRow] - 1;
    const int c = d.column + b[kSaveCursorCol] - 1;
    platform::Console& con = platform::console();
    // Part of a frame may lie off the screen; the cursor is then hidden instead of being set to a
    // position that does not exist.
    if (r >= 1 && r <= con.rows() && c >= 1 && c <= con.cols()) {
        bios_set_cursor_position(r, c);
        bios_show_cursor(1);
    } else {
        bios_show_cursor(0);
    }
}

uint32_t locate(int handle, int row, int column) {
    frame_init();
    if (!frame_open(handle)) return 0;
    std::vector<uint16_t>& b = frame_saves[handle];
    const FrameDescriptor& d = frame_descriptors[handle];
    const uint32_t previous = b[kSaveCursorRow] | static_cast<uint32_t>(b[kSaveCursorCol]) << 16;
    // A zero row or column leaves that coordinate alone, so locate(handle, 0, 0) just asks for the
    // position. The column may be one past the width, the place behind the last character: in a
    // frame 20 wide, 99 should end as 21.
    if (row != 0) b[kSaveCursorRow] = static_cast<uint16_t>(clamp_to_range(row, 1, d.height));
    if (column != 0)
        b[kSaveCursorCol] = static_cast<uint16_t>(clamp_to_range(column, 1, d.width + 1));
    if (row != 0 || column != 0) place_hardware_cursor(handle);
    return previous;
}

uint32_t _locate(int row, int column) {
    frame_init();
    return locate(frame_handle, row, column);
}

void cursor_bar(int handle, int row, int column, int a, int b, int count) {
    if (!frame_open(handle) || count <= 0) return;
    const FrameDescriptor& d = frame_descriptors[handle];
    if (row < 1 || row > d.height) return;
    const int last = std::min(column + count - 1, static_cast<int>(d.width));
    const int first = std::max(column, 1);
    for (int c = first; c <= last; ++c) {
        uint16_t& w = frame_cell(handle, row, c);
        uint8_t attr = w >> 8;
        // Both colours are read before either is changed. With a = 7 and b = 1, attribute 17h
        // becomes 71h; bright and blink bits stay as they were.
        const int fg = attr & 7, bg = (attr >> 4) & 7;
        if (fg == a) attr = static_cast<uint8_t>((attr & ~0x07) | b);
        if (bg == b) attr = static_cast<uint8_t>((attr & ~0x70) | a << 4);
        w = static_cast<uint16_t>(attr << 8 | (w & 0xFF));
    }
    if (first <= last) refresh_frame_cells(handle, row, first, row, last);
}

int txcursor(int handle, int length, int colour) {
    frame_init();
    if (!frame_open(handle)) return 0;
    std::vector<uint16_t>& b = frame_saves[handle];
    const FrameDescriptor& d = frame_descriptors[handle];
    // The bar may not pass the right edge: width 20 with the cursor in column 18 leaves 3 cells,
    // and a cursor behind the last column leaves none.
    const int room = d.width - b[kSaveCursorCol] + 1;
    if (length > room) length = std::max(room, 0);
    if (length < 0) length = 0;
    const uint8_t attr = colour_attribute(handle, colour);
    const int previous = b[kSaveBarLength];
    // An unchanged bar is left standing, which spares taking it off and drawing it again.
    if (bar_shown[handle] && b[kSaveBarRow] == b[kSaveCursorRow] &&
        b[kSaveBarCol] == b[kSaveCursorCol] && b[kSaveBarLength] == length &&
        b[kSaveBarAttr] == attr) {
        return previous;
    }
    // The old bar must go while the header still holds its place and length; the new values are
    // written after that.
    bar_off(handle);
    b[kSaveBarRow] = b[kSaveCursorRow];
    b[kSaveBarCol] = b[kSaveCursorCol];
    b[kSaveBarLength] = static_cast<uint16_t>(length);
    b[kSaveBarAttr] = attr;
    bar_on(handle);
    return previous;
}

int _txcursor(int length, int colour) {
    frame_init();
    return txcursor(frame_handle, length, colour);
}

int cursor_data(int handle, int op, CursorRecord* record) {
    frame_init();
    if (!frame_open(handle)) return 0;
    std::vector<uint16_t>& b = frame_saves[handle];
    if (op == 11) {
        if (!record) return 0;
        const CursorRecord& r = *record;
        bar_off(handle);
        b[kSaveBarRow] = r[3];
        b[kSaveBarCol] = r[4];
        b[kSaveBarLength] = r[5];
        b[kSaveBarAttr] = r[6];
        bar_on(handle);
        // A record from elsewhere may not fit this frame: the cursor stays inside it.
        const FrameDescriptor& d = frame_descriptors[handle];
        b[kSaveCursorRow] = static_cast<uint16_t>(clamp_to_range(r[0], 1, d.height));
        b[kSaveCursorCol] = static_cast<uint16_t>(clamp_to_range(r[1], 1, d.width + 1));
        bios_set_cursor_shape(r[2]);
        place_hardware_cursor(handle);
        return 0;
    }
    // The order here matches the indices that op 11 reads, so a record fetched with op 10 can be
    // handed back with op 11.
    const CursorRecord now = {b[kSaveCursorRow], b[kSaveCursorCol], bios_cursor_shape(),
                              b[kSaveBarRow],    b[kSaveBarCol],    b[kSaveBarLength],
                              b[kSaveBarAttr]};
    // The record is filled for ops 0 to 6 as well, besides the single value they return.
    if (record) *record = now;
    if (op >= 0 && op <= 6) return now[op];
    if (op == 10) return 0;
    fatal_error(225);
    return 0;
}

int _cursor_data(int op, CursorRecord* record) {
    frame_init();
    return cursor_data(frame_handle, op, record);
}

}  // namespace tui
