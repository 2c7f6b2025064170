// The scripted console for tests.
#include "platform/headless_console.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/bios_keys.h"
#include "platform/clock.h"

namespace platform {

HeadlessConsole::HeadlessConsole(int rows, int cols, bool mouse)
    : Console(rows, cols, mouse), term_rows_(rows), term_cols_(cols) {}

// `rows` must not be 0: pull knows a resize by that field and would otherwise queue the empty
// event as input.
void HeadlessConsole::resize(int rows, int cols, int64_t after_us) {
    Scripted s{InputEvent{}, after_us};
    s.resize_rows = rows;
    s.resize_cols = cols;
    script_.push_back(s);
}

void HeadlessConsole::key(uint16_t word, uint8_t flags, int64_t after_us) {
    InputEvent e;
    e.kind = InputEvent::kKey;
    e.word = word;
    e.flags = flags;
    script_.push_back({e, after_us});
}

// The word is only a marker here; the character itself travels in code_point.
void HeadlessConsole::uncoded(char32_t code_point, int64_t after_us) {
    InputEvent e;
    e.kind = InputEvent::kKey;
    e.word = kWordNotInCodePage;
    e.code_point = code_point;
    script_.push_back({e, after_us});
}

void HeadlessConsole::flags(uint8_t flags, int64_t after_us) {
    InputEvent e;
    e.kind = InputEvent::kFlags;
    e.flags = flags;
    script_.push_back({e, after_us});
}

// The release that click() adds has no delay, so it normally arrives in the same pull as the
// press.
void HeadlessConsole::mouse(int row, int col, uint8_t buttons, int64_t after_us) {
    InputEvent e;
    e.kind = InputEvent::kMouse;
    e.buttons = buttons;
    e.row = row;
    e.col = col;
    script_.push_back({e, after_us});
}

void HeadlessConsole::snapshot(int64_t after_us) {
    script_.push_back({InputEvent{}, after_us, true});
}

// Both ends are inclusive: text(3, 5, 7) gives three characters.
std::string HeadlessConsole::text(int row, int from, int to) const {
    if (to == 0) to = cols();
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(cell(row, c).ch);
    return s;
}

// Moves what is due from the script to queue_. A timeout of 0 only looks, a positive one bounds
// the wait and a negative one waits until something comes. Once anything was taken in, it returns
// instead of sleeping for more.
void HeadlessConsole::pull(int64_t timeout_us) {
    // Starts the first delay at the first pull, not when the console is built.
    if (head_since_ < 0) head_since_ = now_us();
    bool moved = false;
    for (;;) {
        const int64_t now = now_us();
        // While the terminal is too small only the next resize comes; the input waits.
        auto next = script_.begin();
        if (input_held()) {
            // This may pick a resize from behind waiting input, which keeps its order. Its delay
            // still counts from head_since_, the time the last entry was taken in.
            next = std::find_if(script_.begin(), script_.end(),
                                [](const Scripted& s) { return s.resize_rows != 0; });
        }
        if (next == script_.end()) {
            if (moved) return;
            // Nothing could ever end this wait, so the test stops with a message instead of
            // hanging. An input held with no resize left in the script ends here too.
            if (timeout_us < 0) {
                std::fprintf(stderr, "headless console: waiting for ever on an empty script\n");
                std::abort();
            }
            if (timeout_us > 0) sleep_us(timeout_us);
            return;
        }
        const int64_t due = head_since_ + next->after_us;
        if (now >= due) {
            if (next->resize_rows != 0) {
                term_rows_ = next->resize_rows;
                term_cols_ = next->resize_cols;
                ++resizes_;
                present();  // the whole screen again
                // Erasing invalidates the deque's iterators, so the next round looks `next` up
                // afresh.
                script_.erase(next);
                head_since_ = now;
                moved = true;
                continue;
            }
            // Here `next` is the front of the script, since held input lets only resizes through.
            // A pull takes at most one snapshot, as `moved` is set afterwards.
            if (script_.front().snapshot) {
                // Taken only once the program has used up its input and really waits.
                if (moved || !queue_.empty() || timeout_us == 0) return;
                std::vector<std::string> rows, attrs;
                for (int r = 1; r <= this->rows(); ++r) {
                    rows.push_back(text(r));
                    std::string a;
                    for (int c = 1; c <= cols(); ++c) a += static_cast<char>(cell(r, c).attr);
                    attrs.push_back(std::move(a));
                }
                // Both lists grow together, so one index names the same snapshot in each.
                snapshots_.push_back(std::move(rows));
                attrs_.push_back(std::move(attrs));
            } else {
                queue_.push_back(script_.front().event);
            }
            script_.pop_front();
            // The next delay counts from now, not from `due`: a late pull shifts the rest of the
            // script.
            head_since_ = now;
            moved = true;
            continue;
        }
        if (moved || timeout_us == 0) return;
        const int64_t wait = due - now;
        // head_since_ stays, so short waits add up: with an entry due in 500 us and a timeout of
        // 200, the next pull finds 300 left.
        if (timeout_us > 0 && timeout_us < wait) {
            sleep_us(timeout_us);
            return;
        }
        sleep_us(wait);
    }
}

}  // namespace platform
