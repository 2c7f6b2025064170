// The frame table and the `_frame` ops: opening, raising, closing, moving, scrolling,
// recolouring, clearing and re-reading frames.
#include "tui/frame.h"

#include <algorithm>

#include "platform/console.h"
#include "tui/console_bios.h"
#include "tui/frame_internal.h"
#include "tui/menu_types.h"
#include "tui/mouse.h"
#include "tui/print.h"

namespace tui {

// Keeps a stack of rectangular text frames and paints them on a character screen. A frame's
// contents live in its save buffer; drawing changes that buffer first, and a refresh call then
// brings the affected rectangle to the console. Requests enter through frame, which selects the
// current frame, and _frame, which dispatches on the op, records the resulting handle and hands a
// descriptor back. Stacking order is a linked list running from top_frame through frame_below to
// 0, the background captured by frame_init. The top frame and the current frame can differ, so an
// op may work on a covered frame.
std::array<FrameDescriptor, kFrames> frame_descriptors;
// Each buffer holds kSaveHeader words of state, then height * width cells row by row. An empty
// buffer marks a free handle, so emptiness is the test for whether a frame is open.
std::array<std::vector<uint16_t>, kFrames> frame_saves;
// Handle of the next frame down in the stack; 0 ends the chain.
std::array<int, kFrames> frame_below{};
int frame_handle = 0;
int top_frame = 0;
bool frame_install = false;
// draw_title takes entry 0 for the system menu mark, entry 4 for the blanks around the title and
// entry 5 for its text.
std::array<uint8_t, 12> colour_table = {0x1F, 0x1F, 0x17, 0x1C, 0x1F, 0x1F,
                                        0x08, 0x0F, 0x70, 0x1E, 0x8C, 0x00};
uint16_t parameter = 0x00F4;
uint16_t norm_cursor = 0x0607;
uint16_t insert_cursor = 0x0007;
uint16_t no_cursor = 0x2000;

// Whether a frame's cursor bar is currently drawn. bar_on and bar_off test it so that neither
// applies its colours twice in a row.
std::array<bool, kFrames> bar_shown{};

namespace {

// How the screen is reached: 0 reads console cells directly, 1 reads them through the BIOS cursor,
// and 2 does not read the screen back at all.
int mode = 0;

// Border characters: top edge, top-left, top-right, sides, bottom-left, bottom-right, bottom.
constexpr uint8_t kBorders[3][7] = {
    {0xC4, 0xDA, 0xBF, 0xB3, 0xC0, 0xD9, 0xC4},
    {0xCD, 0xC9, 0xBB, 0xBA, 0xC8, 0xBC, 0xCD},
    {0xDF, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDC},
};

uint16_t word(uint8_t ch, uint8_t attr) {
    return static_cast<uint16_t>(attr << 8 | ch);
}

// Screen rows and columns a frame covers together with its shadow (bounding box).
void refresh_with_shadow(int h) {
    // The shadow adds one row below and two columns to the right. A frame at row 5, column 10 with
    // height 3 and width 20 ends at row 7, column 29, and the refresh reaches row 8, column 31.
    const FrameDescriptor& d = frame_descriptors[h];
    refresh_screen(d.row, d.column, d.row + d.height, d.column + d.width + 1);
}

void refresh_whole(int h) {
    const FrameDescriptor& d = frame_descriptors[h];
    refresh_screen(d.row, d.column, d.row + d.height - 1, d.column + d.width - 1);
}

void draw_border(int h) {
    const FrameDescriptor& d = frame_descriptors[h];
    const int style = d.flags & kBorderMask;
    if (style == 0) return;
    // Style 0 means no border, so styles count from 1 while the table rows count from 0.
    const uint8_t* b = kBorders[style - 1];
    const uint8_t a = d.border_attr;
    for (int c = 1; c <= d.width; ++c) {
        frame_cell(h, 1, c) = word(c == 1 ? b[1] : c == d.width ? b[2] : b[0], a);
    }
    for (int r = 2; r < d.height; ++r) {
        frame_cell(h, r, 1) = word(b[3], a);
        frame_cell(h, r, d.width) = word(b[3], a);
    }
    if (d.height >= 1) {
        for (int c = 1; c <= d.width; ++c) {
            frame_cell(h, d.height, c) = word(c == 1 ? b[4] : c == d.width ? b[5] : b[6], a);
        }
    }
}

void draw_title(int h) {
    const FrameDescriptor& d = frame_descriptors[h];
    if (!d.title) return;
    int len = 0;
    while (d.title[len]) ++len;
    // A title longer than the frame is cut to its width. The start then becomes 0, and put drops
    // the two surrounding blanks, which would fall in columns 0 and width + 1.
    if (len > d.width) len = d.width;
    // With width 20 and a 6-character title, start is 7: a blank in column 7, the text in columns
    // 8 to 13 and a blank in column 14.
    int start = (d.width - len) / 2;  // offset of the title text from column 1
    // The menu mark occupies column 3, so a title that would begin too near it is pushed right,
    // with its leading blank in column 4 and its text from column 5.
    if (has_system_menu(d.menu) && start < 8) {
        start = 4;
        frame_cell(h, 1, 3) = word(0xF0, colour_table[0]);
    }
    auto put = [&](int col, uint16_t w) {
        if (col >= 1 && col <= d.width) frame_cell(h, 1, col) = w;
    };
    put(start, word(' ', colour_table[4]));
    for (int i = 0; i < len; ++i) {
        put(start + 1 + i, word(static_cast<uint8_t>(d.title[i]), colour_table[5]));
    }
    put(start + len + 1, word(' ', colour_table[4]));
}

void draw_close_box(int h) {
    const FrameDescriptor& d = frame_descriptors[h];
    if (!(d.flags & kCloseBox)) return;
    const uint8_t a = d.border_attr;
    const uint8_t text[3] = {'[', 0xFE, ']'};
    for (int i = 0; i < 3; ++i) {
        // The box takes columns 3 to 5 of the top row and overwrites whatever title cells lie
        // there, which is why callers draw the title first.
        if (3 + i <= d.width) frame_cell(h, 1, 3 + i) = word(text[i], a);
    }
    refresh_frame_cells(h, 1, 3, 1, 5);
}

void register_frame_regions(int h) {
    const FrameDescriptor& d = frame_descriptors[h];
    // Region positions are relative to the frame, counted from 1, followed by height and width.
    MouseRegion whole{1, 1, d.height, d.width, 1705, 0x09};
    insert_mouse_region(h, &whole);
    // A frame of two rows or columns has no interior, and the subtraction below would give a
    // region of zero size.
    if (d.height > 2 && d.width > 2) {
        MouseRegion inside{
            2, 2, static_cast<uint8_t>(d.height - 2), static_cast<uint8_t>(d.width - 2), 998, 0x18};
        insert_mouse_region(h, &inside);
    }
}

// The frame that stops being the top frame: plain colours unless the newcomer keeps them,
// its cursor bar taken off the screen.
void cover_top(int newcomer_flags) {
    // Must run while top_frame still names the old frame; op_open and op_raise both call it before
    // relinking. With 0 no frame is open, and the background is left as it is.
    const int old = top_frame;
    if (old == 0) return;
    frame_saves[old][kSavePlain] = (newcomer_flags & kKeepHighlights) ? 0 : 4;
    bar_off(old);
}

void become_top(int h) {
    frame_saves[h][kSavePlain] = 1;
    refresh_with_shadow(h);
    bar_on(h);
    place_hardware_cursor(h);
}

// Takes h out of the chain by joining its neighbours. It reads frame_below[h], so a caller must
// not overwrite that link beforehand; a handle not in the chain changes nothing.
void unlink(int h) {
    if (top_frame == h) {
        top_frame = frame_below[h];
        return;
    }
    for (int t = top_frame; t != 0; t = frame_below[t]) {
        if (frame_below[t] == h) {
            frame_below[t] = frame_below[h];
            return;
        }
    }
}

int op_open(FrameDescriptor* d) {
    // The lowest free handle is used, starting at 1 because 0 is the background. The checks below
    // rely on fatal_error not returning, since h == kFrames would index past the arrays.
    int h = 1;
    while (h < kFrames && !frame_saves[h].empty()) ++h;
    if (h == kFrames) fatal_error(172);
    if (!d) fatal_error(173);
    const int rows = bios_rows(), cols = bios_columns();
    if (d->flags & kCentre) {
        // The centred position is written into the caller's descriptor too. On 25 rows a frame of
        // height 11 gets row (25 - 11) / 2 + 1 = 8, leaving seven rows above and seven below.
        d->row = static_cast<int16_t>((rows - d->height) / 2 + 1);
        d->column = static_cast<int16_t>((cols - d->width) / 2 + 1);
    }
    // A frame without rows or columns has no cell that could lie on the screen.
    if (d->height == 0 || d->width == 0 ||
        !(d->row <= rows && d->row + d->height > 1 && d->column <= cols &&
          d->column + d->width > 1)) {
        fatal_error(174);
    }
    // Buffer and descriptor must both be set before any drawing, because frame_cell finds a cell
    // in the buffer through the descriptor's width.
    frame_saves[h].assign(kSaveHeader + static_cast<size_t>(d->height) * d->width, 0);
    frame_descriptors[h] = *d;

    const int old = top_frame;
    cover_top(d->flags);
    for (size_t i = kSaveHeader; i < frame_saves[h].size(); ++i)
        frame_saves[h][i] = word(0, d->text_attr);
    frame_below[h] = old;
    top_frame = h;
    bar_shown[h] = false;
    std::vector<uint16_t>& b = frame_saves[h];
    b[kSaveCursorRow] = 1;
    b[kSaveCursorCol] = 1;
    b[kSaveBarRow] = 1;
    b[kSaveBarCol] = 1;
    b[kSaveBarLength] = 0;
    b[kSavePlain] = 1;
    draw_border(h);
    draw_title(h);
    // The old top frame has just lost its bar and perhaps its highlights, so it is repainted
    // before the new frame.
    if (old != 0) refresh_with_shadow(old);
    refresh_with_shadow(h);
    register_frame_regions(h);
    if (d->menu) draw_menu_bar(h);
    if (d->flags & kCloseBox) {
        draw_close_box(h);
        // The clickable cell is column 4 of the top row, the middle character of the close box.
        MouseRegion box{1, 4, 1, 1, 990, 0x0B};
        insert_mouse_region(h, &box);
    }
    place_hardware_cursor(h);
    return h;
}

void check_handle(int h) {
    if (h < 1 || h > 20) fatal_error(176);
    if (frame_saves[h].empty()) fatal_error(177);
}

int op_raise(int h) {
    check_handle(h);
    // Relinking the top frame would make it point to itself, and every walk down the chain would
    // then loop forever.
    if (h == top_frame) return h;
    const int old = top_frame;
    cover_top(frame_descriptors[h].flags);
    // Unlinking comes before the new link is stored. With the stack 3, 2, 1 from the top, raising
    // 1 first ends the chain at 2, then puts 1 over 3, giving 1, 3, 2.
    unlink(h);
    frame_below[h] = old;
    top_frame = h;
    refresh_with_shadow(old);
    raise_top_frame_regions();
    become_top(h);
    return h;
}

int op_close() {
    const int h = frame_handle;
    if (top_frame == 0 || h < 1 || h > 20 || frame_saves[h].empty()) fatal_error(170);
    const bool was_top = h == top_frame;
    // A copy of the descriptor keeps the rectangle at hand for the refresh after the frame is
    // gone.
    const FrameDescriptor d = frame_descriptors[h];
    mousekey(h, kMkRemoveAll, nullptr);
    unlink(h);
    // Emptying the buffer frees the handle for op_open.
    frame_saves[h].clear();
    frame_saves[h].shrink_to_fit();
    // The flag is simply dropped instead of calling bar_off, as there are no cells left to
    // restore.
    bar_shown[h] = false;
    refresh_screen(d.row, d.column, d.row + d.height, d.column + d.width + 1);
    // The top frame becomes current even when the closed frame lay beneath it. It needs become_top
    // just when it has newly reached the top; otherwise placing the cursor is enough.
    const int t = top_frame;
    if (t != 0 && was_top) {
        become_top(t);
    } else if (t != 0) {
        place_hardware_cursor(t);
    } else {
        place_hardware_cursor(0);
    }
    return t;
}

// Moves the current frame to (row, column), redrawing the old and the new place.
void move_to(int h, int row, int column) {
    FrameDescriptor& d = frame_descriptors[h];
    if ((d.flags & kFixed) || (row == d.row && column == d.column)) return;
    const int dr = row - d.row, dc = column - d.column;
    // The old rectangle is remembered because the descriptor must already hold the new position
    // when the old place is refreshed. d is a reference, so its fields change at once.
    const int r0 = d.row, c0 = d.column;
    d.row = static_cast<int16_t>(row);
    d.column = static_cast<int16_t>(column);
    refresh_screen(r0, c0, r0 + d.height, c0 + d.width + 1);
    refresh_with_shadow(h);
    shift_frame_regions(h, dr, dc);
    place_hardware_cursor(h);
}

void op_move(int op, const FrameDescriptor* target) {
    if (top_frame == 0) fatal_error(170);
    const int h = frame_handle;
    if (!frame_open(h)) fatal_error(170);
    FrameDescriptor& d = frame_descriptors[h];
    const int rows = bios_rows(), cols = bios_columns();
    switch (op) {
        case kOpLeft:
            // The single-step moves keep at least one row or column on the screen. With column -3
            // and width 5 the last column is 1, so a further step left is refused.
            if (d.column + d.width - 1 >= 2) move_to(h, d.row, d.column - 1);
            break;
        case kOpRight:
            if (d.column < cols) move_to(h, d.row, d.column + 1);
            break;
        case kOpUp:
            if (d.row + d.height - 1 >= 2) move_to(h, d.row - 1, d.column);
            break;
        case kOpDown:
            if (d.row < rows) move_to(h, d.row + 1, d.column);
            break;
        case kOpLeftEdge:
            move_to(h, d.row, 1);
            break;
        case kOpRightEdge:
            // On 80 columns a frame of width 20 goes to column 61 and covers 61 to 80.
            move_to(h, d.row, cols - d.width + 1);
            break;
        case kOpTopEdge:
            move_to(h, 1, d.column);
            break;
        case kOpBottomEdge:
            move_to(h, rows - d.height + 1, d.column);
            break;
        case kOpMoveTo:
            if (target) move_to(h, target->row, target->column);
            break;
        default:
            break;
    }
}

// Changes the two colours and nothing else of the frame; other fields of nd are ignored. Cells
// whose attribute matches neither old colour, such as text printed in another colour, keep theirs.
void op_recolour(const FrameDescriptor* nd) {
    const int h = frame_handle;
    if (!nd) return;
    FrameDescriptor& d = frame_descriptors[h];
    const uint8_t old_text = d.text_attr, old_border = d.border_attr;
    for (size_t i = kSaveHeader; i < frame_saves[h].size(); ++i) {
        uint16_t& w = frame_saves[h][i];
        const uint8_t a = w >> 8;
        if (a == old_text) {
            w = word(w & 0xFF, nd->text_attr);
        } else if (a == old_border) {
            w = word(w & 0xFF, nd->border_attr);
        }
    }
    d.text_attr = nd->text_attr;
    d.border_attr = nd->border_attr;
    refresh_whole(h);
}

void op_clear() {
    const int h = frame_handle;
    const FrameDescriptor& d = frame_descriptors[h];
    // The fill also wipes the border row and title, so they are redrawn afterwards, with the close
    // box last because it overlaps the title.
    for (size_t i = kSaveHeader; i < frame_saves[h].size(); ++i)
        frame_saves[h][i] = word(' ', d.text_attr);
    draw_border(h);
    draw_title(h);
    if (d.flags & kCloseBox) draw_close_box(h);
    refresh_whole(h);
}

int op_reread() {
    const int h = frame_handle;
    // A lower frame may be covered, and reading its place on the screen would pick up cells of the
    // frames above it.
    if (h != top_frame) fatal_error(186);
    // The negative result makes _frame leave frame_handle unchanged and report the top frame's
    // descriptor.
    if (mode == 2) return -2;
    const FrameDescriptor& d = frame_descriptors[h];
    platform::Console& con = platform::console();
    // The row is in the low 16 bits and the column in the high 16. A cursor at row 5, column 10 in
    // a frame at row 4, column 8 becomes row 2, column 3.
    const uint32_t pos = bios_cursor_position();
    std::vector<uint16_t>& b = frame_saves[h];
    // A hardware cursor outside the frame is taken to the nearest cell of it.
    const int row = static_cast<int>(pos & 0xFFFF) - d.row + 1;
    const int col = static_cast<int>(pos >> 16) - d.column + 1;
    b[kSaveCursorRow] = static_cast<uint16_t>(clamp_to_range(row, 1, d.height));
    // The column may be one past the right edge, a position the row does not have.
    b[kSaveCursorCol] = static_cast<uint16_t>(clamp_to_range(col, 1, d.width + 1));
    for (int r = 1; r <= d.height; ++r) {
        for (int c = 1; c <= d.width; ++c) {
            const int sr = d.row + r - 1, sc = d.column + c - 1;
            // Cells hanging off the screen cannot be read and keep their stored value.
            if (sr < 1 || sr > con.rows() || sc < 1 || sc > con.cols()) continue;
            if (mode == 1) {
                bios_set_cursor_position(sr, sc);
                frame_cell(h, r, c) = bios_read_cell();
            } else {
                const platform::Cell& cell = con.cell(sr, sc);
                frame_cell(h, r, c) = word(cell.ch, cell.attr);
            }
        }
    }
    // Reading through the BIOS moved the hardware cursor from cell to cell, so it is put back.
    if (mode == 1) bios_set_cursor_position(pos & 0xFFFF, pos >> 16);
    return h;
}

}  // namespace

int output_mode() {
    return mode;
}

bool frame_open(int h) {
    return h >= 0 && h < kFrames && !frame_saves[h].empty();
}

// Row and column count from 1 and are not checked here. With width 10, row 2, column 3 is the cell
// at kSaveHeader + 12. The reference is invalid once the frame's buffer is cleared or reassigned.
uint16_t& frame_cell(int h, int row, int column) {
    return frame_saves[h][kSaveHeader + (row - 1) * frame_descriptors[h].width + (column - 1)];
}

void bar_off(int h) {
    if (!bar_shown[h]) return;
    const std::vector<uint16_t>& b = frame_saves[h];
    const uint8_t a = b[kSaveBarAttr] & 0xFF;
    if (b[kSaveBarLength] > 0) {
        // Passes the two colour fields of the attribute in the opposite order to bar_on, which
        // undoes the bar. For 0x17, bar_on passes 7 and 1, bar_off 1 and 7.
        cursor_bar(h, b[kSaveBarRow], b[kSaveBarCol], (a >> 4) & 7, a & 7, b[kSaveBarLength]);
    }
    bar_shown[h] = false;
}

void bar_on(int h) {
    if (bar_shown[h]) return;
    const std::vector<uint16_t>& b = frame_saves[h];
    const uint8_t a = b[kSaveBarAttr] & 0xFF;
    // A bar of length 0 is not drawn and the flag stays false, so a later call can still draw it
    // once a length is set.
    if (b[kSaveBarLength] > 0) {
        cursor_bar(h, b[kSaveBarRow], b[kSaveBarCol], a & 7, (a >> 4) & 7, b[kSaveBarLength]);
        bar_shown[h] = true;
    }
}

void scroll_inside(int h, int op, int amount) {
    const FrameDescriptor& d = frame_descriptors[h];
    const bool border = (d.flags & kBorderMask) != 0;
    // A border is left out of the scrolled area. A bordered frame with fewer than three rows or
    // columns has nothing inside, and the range check below returns.
    const int r0 = border ? 2 : 1, r1 = border ? d.height - 1 : d.height;
    const int c0 = border ? 2 : 1, c1 = border ? d.width - 1 : d.width;
    if (r0 > r1 || c0 > c1 || amount <= 0) return;
    const uint16_t blank = word(' ', d.text_attr);
    auto src_cell = [&](int r, int c) -> uint16_t {
        int sr = r, sc = c;
        switch (op) {
            case kOpScrollLeft:
                sc = c + amount;
                break;
            case kOpScrollRight:
                sc = c - amount;
                break;
            case kOpScrollUp:
                sr = r + amount;
                break;
            default:
                sr = r - amount;
                break;
        }
        // Cells moved in from outside the area are blank. Scrolling up by 2 over rows 2 to 9 fills
        // row 2 from row 4 and blanks rows 8 and 9; an amount beyond the area's size blanks it
        // all.
        if (sr < r0 || sr > r1 || sc < c0 || sc > c1) return blank;
        return frame_cell(h, sr, sc);
    };
    // The result is built in a separate buffer because source and target overlap; writing in place
    // could overwrite cells still to be read.
    std::vector<uint16_t> next;
    next.reserve(static_cast<size_t>(r1 - r0 + 1) * (c1 - c0 + 1));
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) next.push_back(src_cell(r, c));
    }
    size_t i = 0;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) frame_cell(h, r, c) = next[i++];
    }
    refresh_frame_cells(h, r0, c0, r1, c1);
}

void frame_init() {
    // Runs once until frame_reset; later calls return here, so open frames survive.
    if (frame_install) return;
    frame_install = true;
    const int rows = bios_rows(), cols = bios_columns();
    FrameDescriptor& d = frame_descriptors[0];
    d = FrameDescriptor{};
    d.row = 1;
    d.column = 1;
    // Height and width are stored in a byte, hence the limit of 255.
    d.height = static_cast<uint8_t>(std::min(rows, 255));
    d.width = static_cast<uint8_t>(std::min(cols, 255));
    d.border_attr = 0;
    d.flags = 0x0C;
    // The attribute DOS writes with: on this console that is the attribute already in the
    // top-left cell (output to standard output never changes the video buffer).
    d.text_attr = mode == 2 ? 0x07 : platform::console().cell(1, 1).attr;
    frame_saves[0].assign(kSaveHeader + static_cast<size_t>(d.height) * d.width, 0);
    const uint32_t pos = bios_cursor_position();
    frame_saves[0][kSaveCursorRow] = pos & 0xFFFF;
    frame_saves[0][kSaveCursorCol] = pos >> 16;
    frame_saves[0][kSaveBarRow] = 1;
    frame_saves[0][kSaveBarCol] = 1;
    if (mode == 2) {
        // Nothing can be read back in this mode, so the stored background is made blank and the
        // real screen is cleared to match.
        for (size_t i = kSaveHeader; i < frame_saves[0].size(); ++i) frame_saves[0][i] = 0x0700;
        dos_print("\033[2J");
    } else {
        for (int r = 1; r <= d.height; ++r) {
            for (int c = 1; c <= d.width; ++c) {
                if (mode == 1) {
                    bios_set_cursor_position(r, c);
                    frame_cell(0, r, c) = bios_read_cell();
                } else {
                    const platform::Cell& cell = platform::console().cell(r, c);
                    frame_cell(0, r, c) = word(cell.ch, cell.attr);
                }
            }
        }
        if (mode == 1) bios_set_cursor_position(pos & 0xFFFF, pos >> 16);
    }
    top_frame = 0;
    frame_handle = 0;
    frame_below.fill(0);
}

// Forgets all frames without repainting the screen. The next op captures the background again;
// colour_table and the cursor shapes keep their values.
void frame_reset() {
    for (auto& b : frame_saves) b.clear();
    frame_descriptors.fill(FrameDescriptor{});
    frame_below.fill(0);
    bar_shown.fill(false);
    frame_handle = 0;
    top_frame = 0;
    frame_install = false;
    mode = 0;
}

int _frame(int op, FrameDescriptor* descriptor, int argument) {
    // Handled before frame_init, so a mode set by a first _frame call decides how the background
    // is captured. The descriptor is filled in only if that capture has already happened.
    if (op == kOpOutputMode) {
        if (argument < 0 || argument > 2) fatal_error(179);
        mode = argument;
        if (descriptor && frame_install) *descriptor = frame_descriptors[frame_handle];
        return frame_handle;
    }
    frame_init();
    // The range tests here and in frame depend on the order of the op constants.
    const bool takes_argument = op == kOpRaise || (op >= kOpScrollLeft && op <= kOpScrollDown);
    if (argument != 0 && !takes_argument) fatal_error(178);
    int result = frame_handle;
    switch (op) {
        case kOpOpen:
            result = op_open(descriptor);
            break;
        case kOpRaiseBottom: {
            int h = top_frame;
            if (h == 0) fatal_error(176);
            while (frame_below[h] != 0) h = frame_below[h];
            result = op_raise(h);
            break;
        }
        case kOpRaiseSecond:
            // With no frame open, or just one, this passes 0 and op_raise stops with error 176.
            result = op_raise(top_frame == 0 ? 0 : frame_below[top_frame]);
            break;
        case kOpRaise:
            result = op_raise(argument);
            break;
        case kOpQuery:
            break;
        case kOpClose:
            result = op_close();
            break;
        case kOpLeft:
        case kOpRight:
        case kOpUp:
        case kOpDown:
        case kOpLeftEdge:
        case kOpRightEdge:
        case kOpTopEdge:
        case kOpBottomEdge:
        case kOpMoveTo:
            op_move(op, descriptor);
            break;
        case kOpScrollLeft:
        case kOpScrollRight:
        case kOpScrollUp:
        case kOpScrollDown:
            scroll_inside(frame_handle, op, argument);
            break;
        case kOpRecolour:
            op_recolour(descriptor);
            break;
        case kOpClear:
            op_clear();
            break;
        case kOpReread:
            result = op_reread();
            break;
        default:
            fatal_error(173);
    }
    if (result >= 0) frame_handle = result;
    // After an open, this hands back the position that centring worked out; after a close, it
    // describes the frame now on top.
    if (descriptor) *descriptor = frame_descriptors[result >= 0 ? result : top_frame];
    return result;
}

int frame(int handle, int op, FrameDescriptor* descriptor, int argument) {
    frame_init();
    // Selecting a handle makes it current for this op and, unless the op returns another, for
    // later _frame calls. Opening, raising and setting the mode do not need a valid handle.
    if (frame_open(handle)) {
        frame_handle = handle;
    } else if (op != kOpOpen && op != kOpOutputMode && !(op >= kOpRaiseBottom && op <= kOpRaise)) {
        fatal_error(170);  // the op would act on whichever frame happens to be current
    }
    return _frame(op, descriptor, argument);
}

}  // namespace tui
