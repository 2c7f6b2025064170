// The help viewer and the help index.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tui/console_bios.h"
#include "tui/frame.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "tui/mouse.h"
#include "tui/print.h"

namespace tui {

// Shows help text and the list of help topics in a frame, each in a loop that draws a page, waits
// in the scroll bar for a key code and moves the page or the cursor. Text is first broken into
// display lines, then each line is fitted to the frame's width as it is drawn. `help_reference`
// links the parts: it names the text `show_help` opens, and the key wait opens the same text on
// F1. The index therefore changes it while open and puts it back at the end.
std::vector<std::string> help_display_lines(const char* text);

namespace {

// The frame of 12 rows and 60 columns leaves 10 rows and 58 columns inside its border. Breaking at
// 57 keeps wrapped lines below the width at which `fit_line` would cut them.
constexpr int kPageLines = 10;
constexpr int kTextWidth = 58;
constexpr int kBreakWidth = 57;
constexpr size_t kMaxOutput = 161;
// F1 in the key wait calls `show_help` again; while this is set, that nested call returns at once
// instead of opening a second viewer.
bool viewer_open = false;

int visible_length(const std::string& s) {
    return static_cast<int>(std::count_if(s.begin(), s.end(), [](char c) { return c != '~'; }));
}

// The first `n` visible characters of `s` (with the tildes among them).
std::string visible_prefix(const std::string& s, int n) {
    std::string out;
    int vis = 0;
    for (char c : s) {
        if (c != '~') {
            // The loop ends at the next visible character, not right after the last wanted one, so
            // tildes in between are kept: two characters of `a~b~c` give `a~b~`.
            if (vis == n) break;
            ++vis;
        }
        out += c;
    }
    return out;
}

// Returns exactly 58 visible characters: a shorter line is padded with spaces, and a longer one
// keeps its first 56 and ends in two dots.
std::string fit_line(const std::string& s) {
    const int vis = visible_length(s);
    std::string out = vis > kTextWidth
                          ? visible_prefix(s, kTextWidth - 2) + ".."
                          : s + std::string(static_cast<size_t>(kTextWidth - vis), ' ');
    // Formatted output takes at most 161 bytes: surplus "~" marks, which print nothing, go.
    for (size_t i = out.size(); out.size() > kMaxOutput && i-- > 0;) {
        if (out[i] == '~') out.erase(i, 1);
    }
    return out;
}

FrameDescriptor viewer_frame(const char* title) {
    FrameDescriptor d;
    d.height = 12;
    d.width = 60;
    d.text_attr = 0x17;
    d.border_attr = 0x1F;
    d.flags = 0x51;
    d.title = title;
    return d;
}

ScrollBar page_bar(int lines, int top) {
    ScrollBar bar;
    bar.row = 2;
    bar.column = 60;
    bar.length = kPageLines;
    // One position for each possible top line: 25 lines give 16 positions, for tops 0 to 15.
    // Positions count from 1, tops from 0.
    bar.positions = static_cast<uint16_t>(std::max(lines - 9, 0));
    bar.position = static_cast<uint16_t>(top + 1);
    bar.flags = 0x01;
    return bar;
}

int max_top(int lines) {
    return std::max(lines - kPageLines, 0);
}

}  // namespace

std::vector<std::string> help_display_lines(const char* text) {
    std::vector<std::string> out;
    std::string cur;
    int vis = 0;
    size_t last_break = 0;  // length of `cur` just after its last break character
    // Needed after each split, because the rest carried over already has a length of its own.
    // `strchr` would also match a zero byte, but the text ends at its first one, so none gets into
    // `cur`.
    auto recount = [&]() {
        vis = visible_length(cur);
        last_break = 0;
        for (size_t i = 0; i < cur.size(); ++i) {
            if (std::strchr(" -,/:;.", cur[i])) last_break = i + 1;
        }
    };
    for (const char* p = text; *p; ++p) {
        const char ch = *p;
        if (ch == '\n') {
            out.push_back(cur);
            cur.clear();
            recount();
            continue;
        }
        // A tilde never starts a new line, so one that follows the 57th visible character stays
        // with the text before it.
        if (vis >= kBreakWidth && ch != '~') {
            // Without a break character, or with one at the very end, the whole line goes out;
            // otherwise the part after the last break moves to the next line.
            if (last_break > 0 && last_break < cur.size()) {
                out.push_back(cur.substr(0, last_break));
                cur.erase(0, last_break);
            } else {
                out.push_back(cur);
                cur.clear();
            }
            recount();
        }
        cur += ch;
        if (ch != '~') ++vis;
        if (std::strchr(" -,/:;.", ch)) last_break = cur.size();
    }
    // Keeps a last line without a line feed. Text that ends in a line feed gets no extra empty
    // line.
    if (!cur.empty()) out.push_back(cur);
    return out;
}

void show_help() {
    if (!help_reference || viewer_open) return;
    // The lines are copies, so the open viewer no longer depends on `help_reference`.
    const std::vector<std::string> lines = help_display_lines(help_reference);
    const int n = static_cast<int>(lines.size());
    const uint16_t shape = bios_cursor_shape();
    FrameDescriptor d = viewer_frame("Help");
    if (_frame(kOpOpen, &d, 0) < 0) return;
    viewer_open = true;
    int top = 0, line = 0, col = 0;
    for (;;) {
        for (int i = 0; i < kPageLines; ++i) {
            _locate(2 + i, 2);
            const int k = top + i;
            // Rows past the end are drawn as blanks to wipe what the previous page left there. The
            // text goes through `%s`, so a percent sign in it is not taken as a format.
            _printdf(kColText, kColBorder, "%s", fit_line(k < n ? lines[k] : "").c_str());
        }
        _locate(2 + line - top, 2 + col);
        _txcursor(1, kColText);
        ScrollBar bar = page_bar(n, top);
        const int code = run_scrollbar(&bar);
        // The bar's arrows give the same codes as the Up and Down keys. This flag tells them
        // apart: the mouse moves the page, the keys move the cursor line.
        const bool mouse = last_mouse_status != 0;
        const int last = std::max(n - 1, 0);
        if (code == kKeyEsc || code == kKeyCloseBox) break;
        switch (code) {
            case kKeyDown:
                if (mouse)
                    top = std::min(top + 1, max_top(n));
                else
                    line = std::min(line + 1, last);
                break;
            case kKeyUp:
                if (mouse)
                    top = std::max(top - 1, 0);
                else
                    line = std::max(line - 1, 0);
                break;
            case kKeyTrack:
                top = std::clamp(bar.position - 1, 0, max_top(n));
                break;
            case kKeyPgDn:
                // Cursor and page move together, each with its own limit: with 25 lines, two PgDn
                // take the line to 20 but the top only to 15.
                line = std::min(line + kPageLines, last);
                top = std::min(top + kPageLines, max_top(n));
                break;
            case kKeyPgUp:
                line = std::max(line - kPageLines, 0);
                top = std::max(top - kPageLines, 0);
                break;
            case kKeyCtrlPgDn:
                line = last;
                top = max_top(n);
                break;
            case kKeyCtrlPgUp:
                line = top = 0;
                break;
            case kKeyLeft:
                col = std::max(col - 1, 0);
                break;
            case kKeyRight:
                col = std::min(col + 1, kTextWidth - 1);
                break;
            case kKeyHome:
            case kKeyCtrlLeft:
                col = 0;
                break;
            case kKeyEnd:
            case kKeyCtrlRight:
                col = kTextWidth - 1;
                break;
            case kKeyInside:
                // `mouse_x` is the row and `mouse_y` the column, both within the frame. A click
                // below the last line lands on the last line.
                if (mouse_frame == frame_handle && mouse_x >= 2 && mouse_x <= 11) {
                    line = std::min(top + mouse_x - 2, last);
                    col = std::clamp(mouse_y - 2, 0, kTextWidth - 1);
                }
                break;
            default:
                break;
        }
        // Keep the cursor line on the page; mouse scrolling moves the page under it.
        if (mouse && (code == kKeyDown || code == kKeyUp || code == kKeyTrack)) {
            // Without this case the branches below would pull the page straight back to the old
            // cursor line.
            line = std::clamp(line, top, top + kPageLines - 1);
        } else if (line < top) {
            top = line;
        } else if (line > top + kPageLines - 1) {
            top = line - kPageLines + 1;
        }
        // The clamp above may leave the cursor on a blank row when the text is shorter than a
        // page.
        line = std::min(line, last);
    }
    _frame(kOpClose, nullptr, 0);
    bios_set_cursor_shape(shape);
    viewer_open = false;
}

void show_help_overview() {
    const char* text = get_help_text(6200);
    // Only a missing 6200 gives null here, so the older number 1000 is asked next.
    if (!text) text = get_help_text(1000);
    help_reference = text;
    show_help();
}

void show_help_index() {
    FrameDescriptor d = viewer_frame("Help Index");
    if (_frame(kOpOpen, &d, 0) < 0) return;
    _locate(5, 5);
    _printf("Loading help index ...");
    struct Item {
        int number;
        // Points to the text returned by the lookup and is not copied, so the help must stay
        // loaded while the index is open.
        const char* text;
    };
    std::vector<Item> index;
    // Stops at 100 topics, in order of number and before sorting, so in a larger file the highest
    // numbers are left out.
    for (int number = 1000; number <= 7999 && index.size() < 100; ++number) {
        if (const char* t = get_help_index_text(number)) index.push_back({number, t});
    }
    // Topics with equal texts stay in order of number. The comparison is by bytes, so capitals
    // come before small letters.
    std::stable_sort(index.begin(), index.end(),
                     [](const Item& a, const Item& b) { return std::strcmp(a.text, b.text) < 0; });
    const char* saved = help_reference;
    const char* own_help = get_help_text(6100);
    // While the index waits, F1 shows whatever this names, so it must hold the index's own help.
    help_reference = own_help;
    const int n = static_cast<int>(index.size());
    int top = 0, sel = 0;
    for (;;) {
        for (int i = 0; i < kPageLines; ++i) {
            _locate(2 + i, 2);
            const int k = top + i;
            std::string s = k < n ? index[k].text : "";
            if (static_cast<int>(s.size()) > kTextWidth) s = s.substr(0, kTextWidth - 2) + "..";
            s.resize(kTextWidth, ' ');
            printl(frame_handle, kColText, s.c_str());
        }
        _locate(2 + sel - top, 2);
        // The cursor is as wide as the text area and marks the selected row; an empty list gets
        // none.
        _txcursor(n > 0 ? kTextWidth : 0, kColText);
        ScrollBar bar = page_bar(n, top);
        const int code = run_scrollbar(&bar);
        const bool mouse = last_mouse_status != 0;
        const int last = std::max(n - 1, 0);
        if (code == kKeyEsc || code == kKeyCloseBox) break;
        bool open = false;
        switch (code) {
            case kKeyDown:
                if (mouse)
                    top = std::min(top + 1, max_top(n));
                else
                    sel = std::min(sel + 1, last);
                break;
            case kKeyUp:
                if (mouse)
                    top = std::max(top - 1, 0);
                else
                    sel = std::max(sel - 1, 0);
                break;
            case kKeyTrack:
                top = std::clamp(bar.position - 1, 0, max_top(n));
                break;
            case kKeyPgDn:
                // Only the selection moves here, and the page follows below just far enough: from
                // the first topic of 25, PgDn selects index 10 and the top becomes 1.
                sel = std::min(sel + kPageLines, last);
                break;
            case kKeyPgUp:
                sel = std::max(sel - kPageLines, 0);
                break;
            case kKeyHome:
                sel = top;
                break;
            case kKeyEnd:
                sel = std::min(top + kPageLines - 1, last);
                break;
            case kKeyCtrlPgUp:
                sel = 0;
                break;
            case kKeyCtrlPgDn:
                sel = last;
                break;
            case kKeyEnter:
                // Guards the access to `index[sel]` below, since `sel` is 0 even when the list is
                // empty.
                open = n > 0;
                break;
            case kKeyInside:
            case kKeyMouseRelease:
            case kKeyMouseUp:
                // Only on the text: the scroll bar in the border releases here too.
                if (mouse_frame == frame_handle && mouse_x >= 2 && mouse_x <= 11 && mouse_y >= 2 &&
                    mouse_y <= kTextWidth + 1 && top + mouse_x - 2 < n) {
                    sel = top + mouse_x - 2;
                    // Pressing the button only selects the topic; releasing it opens the topic.
                    open = code != kKeyInside;
                }
                break;
            default:
                break;
        }
        if (mouse && (code == kKeyDown || code == kKeyUp || code == kKeyTrack)) {
            // The upper bound is never below `top`, as `clamp` requires, because `top` stays
            // within `max_top`.
            sel = std::clamp(sel, top, std::min(top + kPageLines - 1, last));
        } else if (sel < top) {
            top = sel;
        } else if (sel > top + kPageLines - 1) {
            top = sel - kPageLines + 1;
        }
        if (open) {
            help_reference = get_help_text(index[sel].number);
            show_help();
            // Back to the index's own help, or F1 would show the entry just closed.
            help_reference = own_help;
        }
    }
    _frame(kOpClose, nullptr, 0);
    help_reference = saved;
}

}  // namespace tui
