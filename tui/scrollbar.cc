// The scroll bar: arrows, track and thumb with their mouse regions, and the wait that moves
// the position.
#include "tui/frame.h"
#include "tui/keys.h"
#include "tui/mouse.h"

namespace tui {

// Draws the bar into the current frame, registers mouse regions for its two arrows and its track,
// then waits for a key or click. Codes that belong to the bar update bar->position, and any other
// code ends the wait unchanged. The regions are removed again before returning, so the caller runs
// it anew for each event. With fewer than two positions nothing is drawn or registered, but the
// wait still takes place.
int run_scrollbar(ScrollBar* bar) {
    frame_init();
    if (!bar) return 0;
    if (bar->length < 4) fatal_error(241);
    const int h = frame_handle;
    const bool vertical = bar->flags & 0x01;
    const int len = bar->length;
    bool registered = false;
    if (bar->positions >= 2) {
        const uint8_t inverse = colour_attribute(h, kColTextInverse);
        auto put = [&](int i, uint8_t ch, uint8_t attr) {
            const int r = vertical ? bar->row + i : bar->row;
            const int c = vertical ? bar->column : bar->column + i;
            // Cells outside the frame are skipped, since the write below goes straight into the
            // frame's cells.
            if (r < 1 || r > frame_descriptors[h].height || c < 1 || c > frame_descriptors[h].width)
                return;
            frame_cell(h, r, c) = static_cast<uint16_t>(attr << 8 | ch);
            refresh_frame_cells(h, r, c, r, c);
        };
        for (int i = 0; i < len; ++i) {
            uint8_t ch = 0xB2;
            if (i == 0) ch = vertical ? 0x18 : 0x1B;
            if (i == len - 1) ch = vertical ? 0x19 : 0x1A;
            put(i, ch, inverse);
        }
        // A position outside 1..number still puts the thumb on the track.
        const int position = clamp_to_range(bar->position, 1, bar->positions);
        // Maps 1..positions onto track cells 1..len-2. With length 10 and 11 positions, position 6
        // gives 5*7/10+1 = 4 and position 11 gives 8, the last cell before the arrow. The divisor
        // is at least 1 because positions is 2 or more here.
        const int thumb = (position - 1) * (len - 3) / (bar->positions - 1) + 1;
        put(thumb, 0xFE, colour_attribute(h, kColText));
        const uint8_t r = bar->row, c = bar->column;
        const uint8_t last = static_cast<uint8_t>(len - 1);
        MouseRegion first{r, c, 1, 1, static_cast<uint16_t>(vertical ? kKeyUp : kKeyLeft), 0x0F};
        MouseRegion end{static_cast<uint8_t>(vertical ? r + last : r),
                        static_cast<uint8_t>(vertical ? c : c + last),
                        1,
                        1,
                        static_cast<uint16_t>(vertical ? kKeyDown : kKeyRight),
                        0x0F};
        MouseRegion track{static_cast<uint8_t>(vertical ? r + 1 : r),
                          static_cast<uint8_t>(vertical ? c : c + 1),
                          static_cast<uint8_t>(vertical ? len - 2 : 1),
                          static_cast<uint8_t>(vertical ? 1 : len - 2),
                          kKeyTrack,
                          0x07};
        _mousekey(kMkRegister, &track);
        _mousekey(kMkRegister, &first);
        _mousekey(kMkRegister, &end);
        registered = true;
    }
    int code = 0;
    for (;;) {
        MouseRegion record;
        code = wait_key(kKeyWaitMenu, &record);
        const bool from_mouse = record.row != 0;
        const int old = bar->position;
        int pos = old;
        const int forward = vertical ? kKeyDown : kKeyRight;
        const int back = vertical ? kKeyUp : kKeyLeft;
        if (code == forward) {
            ++pos;
        } else if (code == back) {
            --pos;
        } else if (code == kKeyTrack) {
            const int pointer = vertical ? mouse_x : mouse_y;
            const int start = vertical ? bar->row : bar->column;
            // Roughly the inverse of the thumb formula: with length 10 and 11 positions, offset 4
            // gives 44/7 = 6. Offset 8 gives 12, which the clamp below cuts to 11. The length
            // check at the top keeps the divisor above zero.
            pos = pointer < start ? 0 : (pointer - start) * bar->positions / (len - 3);
        } else {
            break;
        }
        if (pos < 1) pos = 1;
        if (pos > bar->positions) pos = bar->positions;
        // Has to come last: with positions 0 the line above has just set pos to 0.
        if (bar->positions < 1) pos = 1;
        bar->position = static_cast<uint16_t>(pos);
        // A click that changes nothing keeps waiting, while an arrow key returns even at the end
        // of the range, so the caller can still move its own selection.
        if (from_mouse && pos == old) continue;
        break;
    }
    if (registered) {
        // One removal for each of the three registrations, so they must stay the last ones made.
        for (int i = 0; i < 3; ++i) _mousekey(kMkRemoveLast, nullptr);
    }
    return code;
}

}  // namespace tui
