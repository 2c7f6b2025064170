// The drawing rule: each screen cell shows the cell of the topmost frame covering it, the top
// frame's shadow, and plain colours for covered frames; and how a cell reaches the screen in
// each output mode.
#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/cp437.h"
#include "tui/console_bios.h"
#include "tui/frame.h"

namespace tui {
namespace {

// Redraws a screen rectangle cell by cell from the frames' save buffers. refresh_frame_cells turns
// frame positions into screen positions, refresh_screen clips the rectangle, composed picks the
// character and attribute for a position, and put_screen_cell sends it out as the output mode
// demands. Nothing is kept between calls; the result depends on the stacking order, descriptors,
// save buffers and colour table at that moment, so these must be up to date before a refresh.
bool covers(int h, int r, int c) {
    const FrameDescriptor& d = frame_descriptors[h];
    return r >= d.row && r < d.row + d.height && c >= d.column && c < d.column + d.width;
}

bool in_shadow(int h, int r, int c) {
    const FrameDescriptor& d = frame_descriptors[h];
    // A frame at row 5, column 10, 3 high and 20 wide has bottom 8 and right 30: its shadow is
    // columns 30-31 of rows 6 to 8 and columns 12-31 of row 8.
    const int bottom = d.row + d.height;   // the row below the frame
    const int right = d.column + d.width;  // the first column right of the frame
    if (c >= right && c <= right + 1 && r >= d.row + 1 && r <= bottom) return true;
    return r == bottom && c >= d.column + 2 && c <= right + 1;
}

uint16_t composed(int r, int c) {
    const int top = top_frame;
    // Frame 0 ends the walk without a cover test, so the position must lie inside it or the index
    // below leaves its buffer.
    int h = top;
    while (h != 0 && !covers(h, r, c)) h = frame_below[h];
    const FrameDescriptor& d = frame_descriptors[h];
    uint16_t cell = frame_saves[h][kSaveHeader + (r - d.row) * d.width + (c - d.column)];
    if (h != top && frame_saves[h][kSavePlain]) cell = (cell & 0x00FF) | d.text_attr << 8;
    if (top != 0 && h != top && (parameter & kParShadow) && in_shadow(top, r, c)) {
        cell = (cell & 0x00FF) | colour_table[6] << 8;
    }
    return cell;
}

// Replacements of characters a terminal would act on, for output mode 2.
uint8_t ansi_safe(uint8_t ch) {
    switch (ch) {
        case 0:
        case 32:
            return ' ';
        case 7:
            return '*';
        case 8:
        case 10:
            return 0xDB;
        case 9:
            return 'o';
        case 13:
            return 0x0E;
        case 26:
            return 0x10;
        case 27:
            return 0x11;
        default:
            return ch;
    }
}

void put_ansi(int r, int c, uint16_t cell) {
    platform::Console& con = platform::console();
    if (r == con.rows() && c == con.cols()) return;  // would scroll the terminal
    // Indexed by the attribute's colour bits, where blue is 1 and red 4; ANSI has them the other
    // way round, so 1 gives '4' and 4 gives '1'.
    static constexpr char kDigits[] = "04261537";
    const uint8_t attr = cell >> 8;
    char seq[40];
    std::snprintf(seq, sizeof seq, "\033[%d;%dH", r, c);
    std::string out = seq;
    char sgr[] = "\033[0;37;44m";
    // Bright wins over blink when both bits are set. Attribute 1Eh becomes "1;33;44".
    sgr[2] = (attr & 0x08) ? '1' : (attr & 0x80) ? '5' : '0';
    sgr[5] = kDigits[attr & 7];
    sgr[8] = kDigits[(attr >> 4) & 7];
    out += sgr;
    const uint8_t ch = ansi_safe(cell & 0xFF);
    if (con.utf8()) {
        out += platform::cp437_utf8(ch);
    } else {
        out += static_cast<char>(ch);
    }
    con.write_stdout(out);
}

}  // namespace

void put_screen_cell(int r, int c, uint16_t cell) {
    switch (output_mode()) {
        case 1:
            bios_set_cursor_position(r, c);
            bios_write_cell(cell & 0xFF, cell >> 8);
            break;
        case 2:
            put_ansi(r, c, cell);
            break;
        default: {
            platform::Cell& dst = platform::console().cell(r, c);
            dst.ch = cell & 0xFF;
            dst.attr = cell >> 8;
        }
    }
}

void refresh_screen(int top, int left, int bottom, int right) {
    platform::Console& con = platform::console();
    if (top < 1) top = 1;
    if (left < 1) left = 1;
    if (bottom > con.rows()) bottom = con.rows();
    if (right > con.cols()) right = con.cols();
    if (top > bottom || left > right) return;
    // Mode 1 moves the cursor for each cell it writes, so the position is kept here and put back
    // after the loop.
    const uint32_t cursor = output_mode() == 1 ? bios_cursor_position() : 0;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) put_screen_cell(r, c, composed(r, c));
    }
    if (output_mode() == 1) bios_set_cursor_position(cursor & 0xFFFF, cursor >> 16);
}

void refresh_frame_cells(int h, int r0, int c0, int r1, int c1) {
    const FrameDescriptor& d = frame_descriptors[h];
    refresh_screen(d.row + r0 - 1, d.column + c0 - 1, d.row + r1 - 1, d.column + c1 - 1);
}

}  // namespace tui
