// The console's keyboard buffer and mouse driver state, shared by every kind of console.
#include "platform/console.h"

#include <memory>

#include "platform/terminal_console.h"

namespace platform {

Console::Console(int rows, int cols, bool mouse)
    : rows_(rows), cols_(cols), cells_(static_cast<size_t>(rows) * cols), mouse_(mouse) {}

// Looks only at the head of the queue, so a key behind a shift change or mouse event does not
// count as waiting until that event has been taken.
bool Console::key_waiting() {
    pump();
    return !queue_.empty() && queue_.front().kind == InputEvent::kKey;
}

uint16_t Console::read_key() {
    for (;;) {
        if (key_waiting()) {
            const uint16_t word = queue_.front().word;
            // Kept beside the word because characters outside code page 437 share one key word;
            // only the code point tells them apart.
            read_code_point_ = queue_.front().code_point;
            queue_.pop_front();
            return word;
        }
        // Shift changes and mouse events ahead of the next key are taken in on the way.
        if (!queue_.empty() && queue_.front().kind == InputEvent::kFlags) {
            flags_ = queue_.front().flags;
            queue_.pop_front();
            continue;
        }
        if (!queue_.empty() && queue_.front().kind == InputEvent::kMouse) {
            mouse_step();
            continue;
        }
        // Nothing is left to take in here, so block without a time-out; wait_input() presents the
        // screen first.
        wait_input(-1);
    }
}

uint8_t Console::shift_flags() {
    pump();
    if (!queue_.empty() && queue_.front().kind == InputEvent::kFlags) {
        // One change at a time, so that each is seen by a read of its own.
        flags_ = queue_.front().flags;
        queue_.pop_front();
        return flags_;
    }
    // A waiting key reports the flags it was typed with; it stays queued, and flags_ is not
    // changed by it.
    if (key_waiting()) return queue_.front().flags;
    return flags_;
}

bool Console::mouse_step() {
    pump();
    if (queue_.empty() || queue_.front().kind != InputEvent::kMouse) return false;
    apply_mouse(queue_.front());
    queue_.pop_front();
    return true;
}

bool Console::flags_step() {
    pump();
    if (queue_.empty() || queue_.front().kind != InputEvent::kFlags) return false;
    flags_ = queue_.front().flags;
    queue_.pop_front();
    return true;
}

void Console::apply_mouse(const InputEvent& e) {
    // Both widths map to the same 640-unit span: column 40 of 40 gives 39 * 16 = 624, column 80 of
    // 80 gives 79 * 8 = 632.
    const int scale = cols_ == 40 ? 16 : 8;
    mouse_x_ = (e.col - 1) * scale;
    mouse_y_ = (e.row - 1) * 8;
    for (int b = 0; b < 2; ++b) {
        // Only changes of a button are logged, so moving with it held adds no press and keeps the
        // press position.
        const bool was = mouse_buttons_ & (1 << b);
        const bool is = e.buttons & (1 << b);
        if (is && !was) {
            ++log_[b].presses;
            log_[b].press_x = mouse_x_;
            log_[b].press_y = mouse_y_;
        } else if (was && !is) {
            ++log_[b].releases;
            log_[b].release_x = mouse_x_;
            log_[b].release_y = mouse_y_;
        }
    }
    mouse_buttons_ = e.buttons & 3;
}

// The registers are passed by reference and overwritten with the results; the return value is the
// new AX.
int Console::mouse_call(int ax, int& bx, int& cx, int& dx) {
    if (!mouse_) {
        bx = cx = dx = 0;
        return 0;
    }
    switch (ax) {
        case 0:  // reset: driver present, two buttons, pointer hidden
            mouse_shown_ = 0;
            log_[0] = log_[1] = ButtonLog{};
            bx = 2;
            return 0xFFFF;
        case 1:
            // The count stops at 1 but may fall below 0: after two hides from 1 it is -1, and two
            // shows are needed to return to 1.
            if (mouse_shown_ < 1) ++mouse_shown_;
            return ax;
        case 2:
            --mouse_shown_;
            return ax;
        case 3:
            bx = mouse_buttons_;
            cx = mouse_x_;
            dx = mouse_y_;
            return ax;
        case 4:
            mouse_x_ = cx;
            mouse_y_ = dx;
            return ax;
        case 5:
        case 6: {
            // The mask keeps the index inside the two logs. Reading clears the count but leaves
            // the last position.
            ButtonLog& log = log_[bx & 1];
            if (ax == 5) {
                bx = log.presses;
                cx = log.press_x;
                dx = log.press_y;
                log.presses = 0;
            } else {
                bx = log.releases;
                cx = log.release_x;
                dx = log.release_y;
                log.releases = 0;
            }
            return mouse_buttons_;
        }
        default:
            return ax;
    }
}

bool Console::wait_input(int64_t timeout_us) {
    present();
    pump();
    if (!queue_.empty()) return true;
    pull(timeout_us);
    return !queue_.empty();
}

namespace {
Console* current = nullptr;
// Owns only the console opened on demand; one passed to set_console() stays with its caller.
std::unique_ptr<Console> owned;
}  // namespace

Console& console() {
    if (!current) {
        owned = open_terminal_console();
        current = owned.get();
    }
    return *current;
}

// After nullptr, the next console() call opens a new terminal console.
void set_console(Console* c) {
    current = c;
}

}  // namespace platform
