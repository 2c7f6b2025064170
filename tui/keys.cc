// The key wait `wait_key`: keyboard reading into key codes, the mouse poll, time-outs, help on
// F1, the menu bar in menu mode, and window moving by keys and by dragging.
#include "tui/keys.h"

#include <signal.h>

#include <cstdlib>

#include "platform/bios_keys.h"
#include "platform/console.h"
#include "tui/console_bios.h"
#include "tui/frame.h"
#include "tui/frame_internal.h"
#include "tui/help.h"
#include "tui/menu_types.h"
#include "tui/mouse.h"

namespace tui {

// Turns keyboard, mouse and time-out into single key codes. `wait_key` must first be called to
// install the handling; a waiting call then loops over `next_event`, which polls the mouse, then
// the keyboard, and sleeps until input, the time limit or a mouse repeat is due. Window moving is
// handled inside that loop, menu codes and F1 one level up, so callers see only what is left. The
// state in this file lasts between calls: whether handling is installed, what to restore on
// removal, the last Alt state and one stored mouse event.
uint16_t key_wait_seconds = 0;
uint16_t right_status = 1001;

namespace {

bool installed = false;
int saved_break = 1;
uint16_t saved_shape = 0x0607;
// Alt as last seen without a key, so that `read_keyboard` reports a change once and not on every
// poll.
bool alt_was_down = false;
// The interrupt-signal handling in force before installing: the terminal's own restoring
// handler when a terminal is in use, else the default.
void (*saved_sigint)(int) = SIG_DFL;

// A mouse event of another frame's region, kept for the next wait while that frame is current.
struct StoredEvent {
    bool valid = false;
    int frame = 0;
    int code = 0;
    MouseRegion record;
};
StoredEvent stored;

// Drags the current frame while the drag button stays held.
void drag_frame() {
    platform::Console& con = platform::console();
    // The grabbed cell, counted within the frame; it must stay under the pointer during the drag.
    const int grab_row = mouse_x, grab_col = mouse_y;
    const int button = (parameter & kParSwapButtons) ? 2 : 1;
    // The driver counts 8 units to a row and to a column, but 16 to a column on a screen of 40
    // columns.
    const int scale = bios_columns() == 40 ? 16 : 8;
    for (;;) {
        while (con.key_waiting()) con.read_key();
        con.shift_flags();  // takes in a shift change, which would otherwise block the input
        con.mouse_step();
        int bx = 0, cx = 0, dx = 0;
        mouse_driver(3, &bx, &cx, &dx);
        if (!(bx & button)) return;
        // Pointer units become a screen row from 1, and the grab offset is taken off. With `dx` 80
        // the pointer is on row 11; a frame grabbed in its second row then starts at row 10.
        const int row = dx / 8 + 1 + 1 - grab_row;
        const int col = cx / scale + 1 + 1 - grab_col;
        const FrameDescriptor& d = frame_descriptors[frame_handle];
        if (row != d.row || col != d.column) {
            // Over 3 rows or 5 columns the frame jumps in one move; smaller distances are taken
            // step by step. The guard ends the stepping after 16 rounds even if the frame does not
            // reach the target.
            if (std::abs(row - d.row) > 3 || std::abs(col - d.column) > 5) {
                FrameDescriptor target = d;
                target.row = static_cast<int16_t>(row);
                target.column = static_cast<int16_t>(col);
                _frame(kOpMoveTo, &target, 0);
            } else {
                for (int guard = 0; guard < 16 && (row != frame_descriptors[frame_handle].row ||
                                                   col != frame_descriptors[frame_handle].column);
                     ++guard) {
                    const FrameDescriptor& now = frame_descriptors[frame_handle];
                    if (row != now.row) _frame(row < now.row ? kOpUp : kOpDown, nullptr, 0);
                    if (col != now.column) {
                        _frame(col < now.column ? kOpLeft : kOpRight, nullptr, 0);
                    }
                }
            }
            // The pointer may have moved on during the redraw, so the mouse is read again before
            // any waiting.
            continue;
        }
        con.wait_input(-1);
    }
}

// Window moving codes 1701-1709; returns true when the code was handled here.
bool move_window(int code, bool from_mouse, int region_frame) {
    if (code < 1701 || code > 1709) return false;
    if (code == 1705) {
        // A grab of another frame's border is not handled here, so `next_event` returns it to the
        // caller.
        if (from_mouse && region_frame != frame_handle) return false;
        // Code 1705 from the keyboard is swallowed without effect, as is a grab on the bare
        // screen, handle 0.
        if (!from_mouse || frame_handle == 0) return true;
        if (frame_descriptors[frame_handle].flags & kFixed) return true;
        drag_frame();
        return true;
    }
    if (frame_handle == 0 || !frame_open(frame_handle)) return true;
    // Indexed by code minus 1701, in keypad order: End, Down, PgDn, Left, Centre, Right, Home, Up,
    // PgUp. The 0 stands at 1705, which has returned above.
    static constexpr int kOps[] = {kOpRightEdge, kOpDown,     kOpBottomEdge, kOpLeft,   0,
                                   kOpRight,     kOpLeftEdge, kOpUp,         kOpTopEdge};
    _frame(kOps[code - 1701], nullptr, 0);
    return true;
}

// Microseconds left of the key wait limit started at `timer`, or -1 without a limit.
int64_t wait_left_us(int32_t timer) {
    if (key_wait_seconds == 0) return -1;
    int32_t now = dos_time_of_day();
    // Times are in hundredths of a second and start again at midnight. Started at 8,639,900 and
    // now at 100, 200 have passed; a limit of 5 seconds leaves 300, or 3,000,000 microseconds.
    if (timer > now) now += 8'640'000;
    const int64_t left = int64_t{key_wait_seconds} * 100 - (now - timer);
    return left <= 0 ? 0 : left * 10'000;
}

// One event: steps 2-7 of the wait.
int next_event(MouseRegion* record) {
    if (stored.valid) {
        // Cleared before the frame is compared, so an event whose frame is not current at the next
        // wait is dropped.
        stored.valid = false;
        if (stored.frame == frame_handle) {
            if (record) *record = stored.record;
            return stored.code;
        }
    }
    int32_t timer = 0;
    wait_timer(timer, 0);
    mouse_frame = static_cast<uint8_t>(frame_handle);
    for (;;) {
        MouseRegion r;
        const int m = mousekey(frame_handle, kMkPoll, &r);
        if (m != 0) {
            const int region_frame = mouse_frame;
            if (move_window(m, true, region_frame)) {
                // Moving a window counts as activity and starts the time limit afresh.
                wait_timer(timer, 0);
                continue;
            }
            if (record) *record = r;
            // The event is returned now and also kept. If the caller makes that frame current, its
            // next wait gets the event again as the frame's own.
            if (region_frame != frame_handle) {
                stored.valid = true;
                stored.frame = region_frame;
                stored.code = m;
                stored.record = r;
            }
            return m;
        }
        const int k = read_keyboard();
        if (k != 0) {
            if (move_window(k, false, frame_handle)) {
                wait_timer(timer, 0);
                continue;
            }
            if (record) *record = MouseRegion{};
            return k;
        }
        int64_t wait = wait_left_us(timer);
        // Tested only after both polls, so input that is already there wins over the time-out.
        if (wait == 0) return kKeyTimeout;
        const int64_t repeat = mouse_repeat_due_us();
        // Sleeps until the earlier of time limit and mouse repeat; a negative value means that one
        // is not running.
        if (repeat >= 0 && (wait < 0 || repeat < wait)) wait = repeat;
        platform::console().wait_input(wait);
    }
}

}  // namespace

bool key_wait_installed() {
    return installed;
}

int read_keyboard() {
    const uint8_t flags = static_cast<uint8_t>(bios_keyboard(2));
    // Call 1 asks whether a key is waiting and call 0 takes it, so the read cannot block.
    uint16_t key = bios_keyboard(1) ? bios_keyboard(0) : 0;
    if (key == 0xFFFF) key = 0;
    if (key == platform::kWordNotInCodePage) return kKeyNotInCodePage;
    uint8_t ch = key & 0xFF;
    const uint8_t scan = key >> 8;
    // The separate navigation keys deliver 0xE0 with their scan code, 0x50E0 for Down; as
    // character 0 they go through the scan table. With a lower scan code 0xE0 stays a typed
    // character.
    if (ch == 0xE0 && scan >= 0x47) ch = 0;
    if (key != 0 && ch != 0) {
        if (ch > 31) {
            int code = ch;
            if (ch != 'm' && ch != 'M' && m_key_pressed()) code += 256;
            if ((flags & 0x08) && ch == ' ') code = kKeyAltSpace;
            return code;
        }
        // The whole word is compared because keys share characters: 0x0E08 is Backspace, while
        // Ctrl-H has the same character 8 and becomes 1108 below.
        switch (key) {
            case 0x011B:
                return (flags & 0x03) ? kKeyShiftEsc : kKeyEsc;
            case 0x0415:
            case 0x3515:
                return kKeySection;
            case 0x0E08:
                return kKeyBackspace;
            case 0x0F09:
                return kKeyTab;
            case 0x1C0A:
            case 0xE00A:
                return kKeyCtrlEnter;
            case 0x1C0D:
            case 0xE00D:
                return kKeyEnter;
            default:
                break;
        }
        return (ch >= 1 && ch <= 26) ? 1100 + ch : 0;
    }
    int number = 0;
    if (key != 0) {
        number = scan_key_number[scan == 0x35 ? 0x82 : scan];
        // Shift moves key numbers 87-119 to 120-152 and Scroll Lock moves them to 153-185. A
        // number raised by Shift is out of the second range, so Shift wins when both are on.
        if ((flags & 0x03) && number >= 87 && number < 120) number += 33;
        if ((flags & 0x10) && number >= 87 && number < 120) number += 66;
    } else {
        // Alt alone: a terminal delivers Alt with its key, so only a change seen without a
        // key counts as Alt going down or up.
        const bool alt = flags & 0x08;
        if (alt && !alt_was_down) number = 213;
        if (!alt && alt_was_down) number = 214;
        alt_was_down = alt;
    }
    return bios_key_codes[number];
}

int wait_key(int mode, MouseRegion* record) {
    switch (mode & 0xFF) {
        case kKeyWaitInstall: {
            // Installing twice returns 0 and changes nothing; otherwise the saved values would be
            // overwritten with the ones set here.
            if (installed) return 0;
            frame_init();
            installed = true;
            saved_break = dos_set_break(0);
            // Ctrl-C must not end the program while keys are read; the old handler is kept for
            // removal.
            saved_sigint = signal(SIGINT, SIG_IGN);
            if (saved_sigint == SIG_ERR) fatal_error(112);
            int bx = 0, cx = 0, dx = 0;
            mouse_driver(0, &bx, &cx, &dx);
            bx = cx = dx = 0;
            mouse_driver(4, &bx, &cx, &dx);
            bx = 0;
            // Masks of the mouse driver's text pointer: the first keeps the character and clears
            // its attribute, the second then sets the attribute to 0x70.
            cx = 0x00FF;
            dx = 0x7000;
            mouse_driver(10, &bx, &cx, &dx);
            mouse_driver(1, &bx, &cx, &dx);
            mouse_reset_state();
            alt_was_down = false;
            saved_shape = bios_set_cursor_shape(no_cursor);
            return 1;
        }
        case kKeyWaitRemove: {
            if (!installed) return 0;
            installed = false;
            int bx = 0, cx = 0, dx = 0;
            mouse_driver(2, &bx, &cx, &dx);
            bios_set_cursor_shape(saved_shape);
            bios_show_cursor(1);
            if (signal(SIGINT, saved_sigint) == SIG_ERR) fatal_error(113);
            dos_swallow_ctrl_c();
            dos_set_break(saved_break);
            return 1;
        }
        case kKeyWaitMenu:
        case kKeyWaitPlain:
            break;
        default:
            fatal_error(110);
    }
    if (!installed) fatal_error(111);
    const bool menu = (mode & 0xFF) == kKeyWaitMenu;
    for (;;) {
        int code = next_event(record);
        // `run_pulldown` replaces the code, and its result may be F1 or 0, so both tests below
        // must come after it.
        if (menu && (code == kKeyF10 || code == kKeyAltDown ||
                     (code >= kKeyAltSpace && code <= kKeyAltMinus) ||
                     (code >= kKeyMenuTitle && code <= 5354))) {
            code = run_pulldown(code);
        }
        if (code == kKeyF1) {
            // The wait starts again after the help is closed, with a fresh time limit.
            show_help();
            continue;
        }
        if (code == 0) continue;
        return code;
    }
}

// Sets only the variables back and does not touch signal handler, mouse or cursor. Removing must
// come first where those are to be restored, since afterwards it finds nothing installed and
// returns 0.
void key_wait_reset() {
    installed = false;
    alt_was_down = false;
    stored = StoredEvent{};
    key_wait_seconds = 0;
    right_status = 1001;
}

}  // namespace tui
