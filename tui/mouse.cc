// The mouse region list and the mouse poll: presses, releases, leaving a region, dragging
// and auto-repeat, turned into key codes.
#include "tui/mouse.h"

#include <vector>

#include "platform/console.h"
#include "tui/console_bios.h"
#include "tui/frame.h"
#include "tui/keys.h"

namespace tui {

// Turns button and pointer state from the mouse driver into key codes, using a list of screen
// rectangles that belong to frames. Callers register regions relative to a frame, and the list
// holds them in screen coordinates, searched from the back so that later entries lie on top. Each
// poll advances one shared press state, finds the region under the pointer and decides whether the
// change deserves a code. Driver function 0 must have succeeded through mouse_driver before a poll
// reports anything. Removing and inserting regions also adjusts the press state, so a held button
// never refers to an entry that is gone.
uint8_t mouse_frame = 0;
// Row of the last reported event relative to its region's frame, counting from 1; mouse_y holds
// the column. Both keep their values while polls report nothing.
uint8_t mouse_x = 0;
uint8_t mouse_y = 0;
// Result of the latest poll, so it falls back to 0 as soon as a poll has nothing to report.
uint16_t last_mouse_status = 0;

namespace {

constexpr int kMaxRegions = 200;

struct Slot {
    RegionEntry e;
    uint32_t id;
};
// Index 0 is the whole-screen entry; regions of one frame follow each other, and a higher index
// wins a hit test. Positions shift on insert and erase, which is why the poll state remembers ids
// instead of indexes.
std::vector<Slot> regions;
// Starts at 1 because 0 means "no region", and is not reset with the list, so a new entry does not
// take over an old id.
uint32_t next_id = 1;

// Poll state.
struct PollState {
    int state = 0;         // 0 idle, -1 left held, 1 right held, -2 / 2 just released
    uint32_t region = 0;   // id of the region under the button, 0 = none
    bool left = false;     // the held button has left its region
    int row = 0, col = 0;  // pointer relative to the region's frame
    int32_t repeat_timer = 0;
    // In hundredths of a second: 25 before the first repeat, then 3 between repeats.
    int repeat_delay = 25;
};
PollState poll_state;

int driver_found = -1;  // flag of the last function 0; -1 before the first

// Puts the whole-screen entry at index 0 when the list is empty. Its size is taken from the screen
// at that moment, and the loops that remove or shift regions stop short of index 0 to keep it.
void ensure_list() {
    if (!regions.empty()) return;
    regions.reserve(kMaxRegions);
    RegionEntry screen;
    screen.frame = 0;
    screen.type = 0x08;
    screen.top = 1;
    screen.left = 1;
    screen.bottom = static_cast<int16_t>(bios_rows());
    screen.right = static_cast<int16_t>(bios_columns());
    screen.code = 998;
    regions.push_back({screen, next_id++});
}

int index_of(uint32_t id) {
    for (size_t i = 0; i < regions.size(); ++i) {
        if (regions[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

const RegionEntry* entry_of(uint32_t id) {
    const int i = index_of(id);
    return i < 0 ? nullptr : &regions[i].e;
}

// The auto-repeat region a held button was on when that region was removed. A caller that
// removes its regions and registers the same ones again before the next poll (the scroll bar
// does so on every step) keeps the button on it, so that a held arrow goes on repeating.
RegionEntry removed_under_button;
bool removed_valid = false;

bool same_region(const RegionEntry& a, const RegionEntry& b) {
    return a.frame == b.frame && a.type == b.type && a.top == b.top && a.bottom == b.bottom &&
           a.left == b.left && a.right == b.right && a.code == b.code;
}

// Must run before the entry is erased: it looks the region up by id to save a copy for
// insert_mouse_region. Regions without auto-repeat are simply dropped from the poll state.
void forget(uint32_t id) {
    if (poll_state.region != id) return;
    if (const RegionEntry* e = entry_of(id); e && (e->type & kRegionRepeat)) {
        removed_under_button = *e;
        removed_valid = true;
    }
    poll_state.region = 0;
}

// Searches from the back so that the topmost of several overlapping regions is found.
uint32_t find_at(int row, int col) {
    for (size_t i = regions.size(); i-- > 0;) {
        const RegionEntry& e = regions[i].e;
        if (row >= e.top && row <= e.bottom && col >= e.left && col <= e.right) {
            return regions[i].id;
        }
    }
    return 0;
}

// Converts back to frame-relative form, the inverse of insert_mouse_region: with the frame at row
// 5, a region whose top is screen row 7 gets row 3. An open frame is needed for that; otherwise
// descriptor 0 is the origin.
MouseRegion record_of(const RegionEntry& e, int relative_to) {
    const FrameDescriptor& d = frame_descriptors[frame_open(relative_to) ? relative_to : 0];
    MouseRegion r;
    r.row = static_cast<uint8_t>(e.top - d.row + 1);
    r.column = static_cast<uint8_t>(e.left - d.column + 1);
    r.height = static_cast<uint8_t>(e.bottom - e.top + 1);
    r.width = static_cast<uint8_t>(e.right - e.left + 1);
    r.code = e.code;
    r.type = e.type;
    return r;
}

// The driver reports pixels, 8 to a cell, or 16 across in 40-column mode. At 80 columns x = 632
// gives 632 / 8 + 1 = 80.
void pointer_cell(int x, int y, int& row, int& col) {
    col = x / (bios_columns() == 40 ? 16 : 8) + 1;
    row = y / 8 + 1;
}

void relative(uint32_t id, int row, int col, int& rr, int& rc) {
    const RegionEntry* e = entry_of(id);
    const int f = e ? e->frame : 0;
    const FrameDescriptor& d = frame_descriptors[frame_open(f) ? f : 0];
    rr = row - d.row + 1;
    rc = col - d.column + 1;
}

int poll(MouseRegion* out) {
    platform::Console& con = platform::console();
    con.mouse_step();
    ensure_list();
    removed_valid = false;
    if (driver_found <= 0) {
        last_mouse_status = 0;
        return 0;
    }
    PollState& s = poll_state;
    // Copied before anything changes; the reporting rules below compare the new state with it to
    // tell a fresh press, a move and an unchanged hold apart.
    const PollState before = s;
    const bool swapped = parameter & kParSwapButtons;
    const int left_button = swapped ? 1 : 0, right_button = swapped ? 0 : 1;
    int bx = 0, cx = 0, dx = 0, row = 0, col = 0;

    // A just-released state counts as idle here, so it lasts for one poll and a new press can
    // follow it directly.
    if (s.state == 0 || s.state == -2 || s.state == 2) {
        bx = left_button;
        // Function 5 returns the number of presses since it was last asked, with the position of
        // the last one, so a click shorter than the gap between two polls is still seen. The left
        // button is asked first and wins if both were pressed.
        mouse_driver(5, &bx, &cx, &dx);
        int pressed = 0;
        if (bx > 0) {
            pressed = -1;
        } else {
            bx = right_button;
            mouse_driver(5, &bx, &cx, &dx);
            if (bx > 0) pressed = 1;
        }
        if (pressed != 0) {
            s.state = pressed;
            s.left = false;
            pointer_cell(cx, dx, row, col);
            s.region = find_at(row, col);
            relative(s.region, row, col, s.row, s.col);
        } else {
            s.state = 0;
            s.region = 0;
        }
    } else {
        const RegionEntry* e = entry_of(s.region);
        const bool drag = s.state == -1 && e && (e->type & kRegionDrag);
        bx = s.state < 0 ? left_button : right_button;
        mouse_driver(6, &bx, &cx, &dx);
        if (bx > 0) {
            // Turns -1 into -2 and 1 into 2, the released states. The region stays the one found
            // by earlier polls; only the position is taken from the release.
            s.state *= 2;
            pointer_cell(cx, dx, row, col);
            relative(s.region, row, col, s.row, s.col);
        } else {
            mouse_driver(3, &bx, &cx, &dx);
            pointer_cell(cx, dx, row, col);
            // A dragged region keeps the button wherever the pointer goes. The position is held to
            // one cell beyond the frame, so for a height of 5 the row runs from 0 to 6 and the
            // ends tell the caller on which side the pointer is outside.
            if (drag) {
                const FrameDescriptor& d = frame_descriptors[frame_open(e->frame) ? e->frame : 0];
                s.row = clamp_to_range(row - d.row + 1, 0, d.height + 1);
                s.col = clamp_to_range(col - d.column + 1, 0, d.width + 1);
            } else {
                uint32_t r = find_at(row, col);
                if (r != s.region) {
                    const RegionEntry* n = entry_of(r);
                    // Regions of frames below the top one count as no region while the button is
                    // held, unless they are marked kRegionCovered.
                    if (n && n->frame != top_frame && !(n->type & kRegionCovered)) r = 0;
                    if (r != s.region) {
                        const RegionEntry* m = entry_of(r);
                        // Either the original region is kept and marked as left, or the button
                        // passes to the new region. The mark stays until the next press, even if
                        // the pointer comes back.
                        if ((m && (m->type & kRegionLeaves)) || s.state == 1) {
                            s.left = true;
                        } else {
                            s.region = r;
                        }
                    }
                }
                relative(s.region, row, col, s.row, s.col);
            }
        }
    }

    int code = 0;
    bool report = true;
    const RegionEntry* e = entry_of(s.region);
    // False on a press, a release or a change of region. Such a poll keeps report true, whereas an
    // unchanged hold has to qualify through the branches below.
    const bool same_region_state =
        s.region == before.region && s.state == before.state && s.left == before.left;
    if (s.state == 0) {
        report = false;
    } else if (same_region_state && s.row == before.row && s.col == before.col) {
        // Nothing moved, so only a left button resting on an auto-repeat region reports, and only
        // once its delay has run out.
        report = s.state == -1 && !s.left && e && (e->type & kRegionRepeat) &&
                 !wait_timer(s.repeat_timer, s.repeat_delay);
    } else if (same_region_state && (s.state == -1 || s.state == 1)) {
        // A button that has left its region reports every move (994).
        report = s.state == -1 && (s.left || (e && (e->type & (kRegionMotion | kRegionRepeat))));
    }
    if (report) {
        switch (s.state) {
            case -1:
                if (s.left)
                    code = 994;
                else if (e)
                    code = e->code;
                break;
            case -2:
                if (s.left)
                    code = 993;
                else if (e)
                    code = (e->type & kRegionRelease) ? 993 : 995;
                else
                    code = 993;
                break;
            case 1:
                // Reported once per press: moving off its region is no second press.
                if (before.state != 1) code = right_status;
                break;
            case 2:
                code = 996;
                break;
            default:
                break;
        }
    }
    if (code != 0) {
        // The first report on a region sets the long delay of 25, and each further one there the
        // short delay of 3. A held arrow thus waits 250 ms once and then repeats about every 30
        // ms.
        s.repeat_delay = same_region_state ? 3 : 25;
        wait_timer(s.repeat_timer, 0);
        mouse_frame = e ? e->frame : 0;
        mouse_x = static_cast<uint8_t>(s.row);
        mouse_y = static_cast<uint8_t>(s.col);
        if (out) {
            if (e) {
                *out = record_of(*e, top_frame);
            } else {
                *out = MouseRegion{};
                out->row = 0xFF;  // a mouse event without a region still marks the record
            }
        }
    }
    // Keys typed while a button is down, or in the poll that sees its release, are read and thrown
    // away.
    if (s.state != 0) {
        while (con.key_waiting()) con.read_key();
    }
    last_mouse_status = static_cast<uint16_t>(code);
    return code;
}

}  // namespace

void mouse_reset_state() {
    poll_state = PollState{};
}

bool mouse_button_held() {
    return poll_state.state == -1 || poll_state.state == 1;
}

// Microseconds until a held button is due to repeat: 0 when it is due already, -1 when no repeat
// is pending. With a delay of 25 and a timer started 10 hundredths ago, 15 * 10'000 = 150'000
// remain.
int64_t mouse_repeat_due_us() {
    const PollState& s = poll_state;
    const RegionEntry* e = entry_of(s.region);
    if (s.state != -1 || s.left || !e || !(e->type & kRegionRepeat)) return -1;
    int32_t now = dos_time_of_day();
    // The clock restarts at midnight; adding a day of 8'640'000 hundredths keeps the elapsed time
    // positive.
    if (s.repeat_timer > now) now += 8'640'000;
    const int32_t left = s.repeat_delay - (now - s.repeat_timer);
    return left <= 0 ? 0 : int64_t{left} * 10'000;
}

// Function 0 looks for the driver and records the result; until it has succeeded, other functions
// yield zeros without reaching the console. Null pointers are read as 0 and not written.
int mouse_driver(int function, int* bx, int* cx, int* dx) {
    int b = bx ? *bx : 0, c = cx ? *cx : 0, d = dx ? *dx : 0;
    platform::Console& con = platform::console();
    if (function == 0) {
        driver_found = con.mouse_call(0, b, c, d) ? 1 : 0;
    } else if (driver_found > 0) {
        con.mouse_call(function, b, c, d);
    } else {
        b = c = d = 0;
    }
    if (driver_found <= 0) b = c = d = 0;
    if (bx) *bx = b;
    if (cx) *cx = c;
    if (dx) *dx = d;
    return driver_found > 0 ? driver_found : 0;
}

// Stores the region in screen coordinates: with the frame at row 5, record row 3 and height 2 give
// top 7 and bottom 8. A null record only makes sure the list exists, and a full list, whose limit
// includes the screen entry, ends in fatal error 181.
void insert_mouse_region(int handle, const MouseRegion* record) {
    frame_init();
    ensure_list();
    if (!record) return;
    if (static_cast<int>(regions.size()) >= kMaxRegions) fatal_error(181);
    const FrameDescriptor& d = frame_descriptors[frame_open(handle) ? handle : 0];
    RegionEntry e;
    e.frame = static_cast<uint8_t>(handle);
    e.type = record->type;
    e.top = static_cast<int16_t>(d.row + record->row - 1);
    e.bottom = static_cast<int16_t>(e.top + record->height - 1);
    e.left = static_cast<int16_t>(d.column + record->column - 1);
    e.right = static_cast<int16_t>(e.left + record->width - 1);
    e.code = record->code;
    size_t at = regions.size();
    // Inserts behind the frame's last region, so it covers its own frame's earlier ones but stays
    // below frames that come later in the list. A frame without regions starts at the end, on top.
    for (size_t i = regions.size(); i-- > 0;) {
        if (regions[i].e.frame == handle) {
            at = i + 1;
            break;
        }
    }
    const uint32_t id = next_id++;
    regions.insert(regions.begin() + static_cast<long>(at), Slot{e, id});
    // Moves the held button to the new id when exactly the same region returns. The next poll then
    // sees an unchanged region and goes on with the short repeat delay.
    if (removed_valid && poll_state.region == 0 && same_region(e, removed_under_button)) {
        poll_state.region = id;
        removed_valid = false;
    }
}

// Moves the top frame's regions to the end so they win the hit test. The order within both groups
// is kept, and index 0 stays first even if top_frame is 0.
void raise_top_frame_regions() {
    ensure_list();
    std::vector<Slot> moved, kept;
    for (size_t i = 0; i < regions.size(); ++i) {
        if (i > 0 && regions[i].e.frame == top_frame)
            moved.push_back(regions[i]);
        else
            kept.push_back(regions[i]);
    }
    kept.insert(kept.end(), moved.begin(), moved.end());
    regions.swap(kept);
}

// Regions hold screen coordinates, so they do not follow a moved frame by themselves. The loop
// starts at 1 to leave the screen entry in place even for handle 0.
void shift_frame_regions(int handle, int rows, int columns) {
    ensure_list();
    for (size_t i = 1; i < regions.size(); ++i) {
        RegionEntry& e = regions[i].e;
        if (e.frame != handle) continue;
        e.top = static_cast<int16_t>(e.top + rows);
        e.bottom = static_cast<int16_t>(e.bottom + rows);
        e.left = static_cast<int16_t>(e.left + columns);
        e.right = static_cast<int16_t>(e.right + columns);
    }
}

void shift_top_regions_left() {
    shift_frame_regions(top_frame, 0, -1);
}
void shift_top_regions_right() {
    shift_frame_regions(top_frame, 0, 1);
}
void shift_top_regions_up() {
    shift_frame_regions(top_frame, -1, 0);
}
void shift_top_regions_down() {
    shift_frame_regions(top_frame, 1, 0);
}
void move_top_regions(int rows, int columns) {
    shift_frame_regions(top_frame, rows, columns);
}

int region_count() {
    ensure_list();
    return static_cast<int>(regions.size());
}

const RegionEntry& region_at(int index) {
    return regions[index].e;
}

int mousekey(int handle, int op, MouseRegion* record) {
    frame_init();
    ensure_list();
    switch (op) {
        case kMkRegister: {
            if (!record) return 0;
            MouseRegion r = *record;
            // Regions registered this way cannot carry kRegionCovered; a direct call of
            // insert_mouse_region keeps the flag.
            r.type &= static_cast<uint8_t>(~kRegionCovered);
            insert_mouse_region(handle, &r);
            return 0;
        }
        case kMkPoll:
            return poll(record);
        case kMkRemoveAll:
            // Runs backwards so that erasing does not shift entries still to be visited, and ends
            // at index 1.
            for (size_t i = regions.size(); i-- > 1;) {
                if (regions[i].e.frame == handle) {
                    forget(regions[i].id);
                    regions.erase(regions.begin() + static_cast<long>(i));
                }
            }
            return 0;
        // Takes away the frame's topmost region and, if a record is given, hands it back relative
        // to the frame. Returns 1, or 0 when the frame has none left, so it can be called until
        // the frame is empty.
        case kMkRemoveLast:
            for (size_t i = regions.size(); i-- > 1;) {
                if (regions[i].e.frame == handle) {
                    if (record) *record = record_of(regions[i].e, handle);
                    forget(regions[i].id);
                    regions.erase(regions.begin() + static_cast<long>(i));
                    return 1;
                }
            }
            return 0;
        case kMkNormal:
            parameter &= static_cast<uint16_t>(~kParSwapButtons);
            return 0;
        case kMkSwapped:
            parameter |= kParSwapButtons;
            return 0;
        case kMkQuery:
            return (parameter & kParSwapButtons) ? 1 : 0;
        default:
            fatal_error(180);
    }
    return 0;
}

int _mousekey(int op, MouseRegion* record) {
    // Needed ahead of the call because frame_handle is read as an argument, before mousekey runs
    // its own frame_init.
    frame_init();
    return mousekey(frame_handle, op, record);
}

// Also forgets the driver, so function 0 has to be called again before polls report. The screen
// entry comes back on the next use of the list, with the screen size of that time.
void mouse_list_reset() {
    regions.clear();
    removed_valid = false;
    poll_state = PollState{};
    driver_found = -1;
    mouse_frame = mouse_x = mouse_y = 0;
    last_mouse_status = 0;
}

}  // namespace tui
