// The BIOS and DOS routines on this platform's console.
#include "tui/console_bios.h"

#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"
#include "tui/frame.h"

namespace tui {
namespace {

// Keeps the cursor shape, the cursor's on/off state and the break flag in file variables and
// passes cursor, cell, text, key and clock requests on to the platform console and clock. The
// console's own shape is read once, on first need, and from then on the remembered one counts, so
// the cursor can be hidden and shown again without losing its shape.
bool shape_read = false;
uint16_t shape = 0x0607;  // the remembered cursor shape
bool cursor_on = true;
int break_state = 1;

}  // namespace

int bios_display_page() {
    return 0;
}
int bios_columns() {
    const int c = platform::console().cols();
    // A console that reports no size is taken as 80 columns; bios_rows does the same with 25 rows.
    return c == 0 ? 80 : c;
}
int bios_rows() {
    const int r = platform::console().rows();
    return r == 0 ? 25 : r;
}
int bios_monochrome() {
    return 0;
}

uint32_t bios_cursor_position() {
    const platform::Console& con = platform::console();
    return static_cast<uint32_t>(con.cursor_row()) | static_cast<uint32_t>(con.cursor_col()) << 16;
}

uint32_t bios_set_cursor_position(int row, int column) {
    const uint32_t previous = bios_cursor_position();
    platform::console().set_cursor(row, column);
    return previous;
}

uint16_t bios_cursor_shape() {
    if (!shape_read) {
        shape_read = true;
        const uint16_t s = platform::console().cursor_shape();
        // A hidden cursor has no shape worth remembering, so the default 0607h stays in that case.
        if (s != platform::kCursorHidden) shape = s;
    }
    return shape;
}

uint16_t bios_set_cursor_shape(uint16_t new_shape) {
    // This call also forces the first read of the console; done later, that read would overwrite
    // the new shape. While the cursor is off, the new shape is just remembered until
    // bios_show_cursor(1).
    const uint16_t previous = bios_cursor_shape();
    shape = new_shape;
    if (cursor_on) platform::console().set_cursor_shape(new_shape);
    return previous;
}

int bios_show_cursor(int on) {
    bios_cursor_shape();
    const int previous = cursor_on ? 1 : 0;
    cursor_on = on != 0;
    platform::console().set_cursor_shape(cursor_on ? shape : platform::kCursorHidden);
    return previous;
}

uint16_t bios_read_cell() {
    const platform::Console& con = platform::console();
    const int r = con.cursor_row(), c = con.cursor_col();
    // Outside the screen the answer is a blank in attribute 7.
    if (r < 1 || r > con.rows() || c < 1 || c > con.cols()) return 0x0720;
    const platform::Cell& cell = con.cell(r, c);
    return static_cast<uint16_t>(cell.attr << 8 | cell.ch);
}

void bios_write_cell(uint8_t character, uint8_t attribute) {
    platform::Console& con = platform::console();
    const int r = con.cursor_row(), c = con.cursor_col();
    if (r < 1 || r > con.rows() || c < 1 || c > con.cols()) return;
    con.cell(r, c) = platform::Cell{character, attribute};
}

void dos_print(const char* text) {
    platform::console().write_stdout(text);
}

uint16_t bios_read_key() {
    return platform::console().read_key();
}

int32_t dos_time_of_day() {
    return static_cast<int32_t>(platform::time_of_day_cs());
}

uint8_t no_mf_bios = 0;

namespace {

// A key word the plain services would not pass.
bool enhanced_only(uint16_t word) {
    return no_mf_bios && (word & 0xFF) == 0 && (word >> 8) > 0x84;
}

}  // namespace

uint16_t bios_keyboard(int function) {
    platform::Console& con = platform::console();
    // The high bits are dropped, so 10h reads and 11h tests like 0 and 1.
    switch (function & 0x0F) {
        case 0:
            for (;;) {
                const uint16_t word = con.read_key();
                if (!enhanced_only(word)) return word;
            }
        // Filtered keys are taken out of the queue here, so the key reported is the one a
        // following read returns.
        case 1:
            while (con.key_waiting() && enhanced_only(con.peek_key())) con.read_key();
            return con.peek_key();
        case 2:
            return con.shift_flags();
        default:
            return 0;
    }
}

int m_key_pressed() {
    return 0;
}

int dos_set_break(int state) {
    const int previous = break_state;
    break_state = state;
    return previous;
}

void dos_swallow_ctrl_c() {}

// Puts the variables back to their initial values without touching the console; the next shape
// request reads it afresh.
void console_bios_reset() {
    no_mf_bios = 0;
    shape_read = false;
    shape = 0x0607;
    cursor_on = true;
    break_state = 1;
}

}  // namespace tui
