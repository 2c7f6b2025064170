// The scrolling list window shared by the screen listing and the ASCII convert table.
#include "editor/screen/list_window.h"

#include <algorithm>

#include "editor/listing/listing_records.h"
#include "tui/frame.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "tui/mouse.h"
#include "tui/print.h"

using namespace tui;

namespace editor {

namespace {

constexpr size_t kTextWidth = 77;  // columns 2-78
constexpr int kBarWidth = 78;

void draw(const ListWindow& w, const std::function<std::string(int)>& text) {
    for (int r = 0; r < w.rows; ++r) {
        std::string line = w.first + r < w.lines ? cut_line(text(w.first + r), kTextWidth) : "";
        line.resize(kTextWidth, ' ');
        locate(w.handle, 2 + r, 2);
        printl_n(w.handle, kColText, line.data(), line.size());
    }
    locate(w.handle, 2 + w.sel, 2);
    txcursor(w.handle, kBarWidth, kColText);
}

}  // namespace

void ListWindow::clamp() {
    first = std::clamp(first, 0, std::max(lines - 1, 0));
    sel = lines == 0 ? 0 : std::clamp(sel, 0, std::min(rows, lines - first) - 1);
}

void ListWindow::move(int n) {
    if (lines == 0) return;
    const int target = std::clamp(current() + n, 0, lines - 1);
    if (target < first) first = target;
    if (target >= first + rows) first = target - rows + 1;
    sel = target - first;
}

bool open_list_window(ListWindow& w, int help) {
    FrameDescriptor d;
    d.row = 2;
    d.column = 1;
    d.height = 21;
    d.width = 80;
    d.text_attr = 0x17;
    d.border_attr = 0x1F;
    d.flags = kBorderSingle | kCloseBox;
    w.handle = _frame(kOpOpen, &d, 0);
    if (w.handle < 0) return false;
    MouseRegion list{
        2, 2, static_cast<uint8_t>(w.rows), static_cast<uint8_t>(w.region_width), kKeyInside, 0};
    mousekey(w.handle, kMkRegister, &list);
    w.saved_help = help_reference;
    help_reference = get_help_text(help);
    return true;
}

ListStep list_window_step(ListWindow& w, const std::function<std::string(int)>& text) {
    w.clamp();
    draw(w, text);
    ScrollBar bar;
    bar.row = 2;
    bar.column = 80;
    bar.length = static_cast<uint8_t>(w.rows);
    bar.positions = static_cast<uint16_t>(std::max(w.lines - w.rows + 1, 1));
    bar.position = static_cast<uint16_t>(w.first + 1);
    bar.flags = 0x01;
    frame_handle = w.handle;
    const int code = run_scrollbar(&bar);
    txcursor(w.handle, 0, kColText);
    switch (code) {
        case kKeyEsc:
        case kKeyCloseBox:
            return {ListStep::kClose, code};
        case kKeyDown:
        case kKeyUp:
            // On the scroll bar's arrows the bar has scrolled the page already.
            if (last_mouse_status != 0) {
                w.first = bar.position - 1;
            } else {
                w.move(code == kKeyDown ? 1 : -1);
            }
            break;
        case kKeyTrack:
            w.first = bar.position - 1;
            break;
        case kKeyHome:
            w.sel = 0;
            break;
        case kKeyEnd:
            w.sel = w.rows - 1;
            break;
        case kKeyCtrlPgUp:
            w.first = w.sel = 0;
            break;
        case kKeyCtrlPgDn:
            w.first = std::max(w.lines - w.rows, 0);
            w.sel = w.rows - 1;
            break;
        case kKeyEnter:
            if (w.lines > 0) {
                w.clamp();
                return {ListStep::kChoose, code};
            }
            break;
        case kKeyInside:
            // A click moves the bar; a click on the line under the bar chooses it.
            if (mouse_frame == w.handle && mouse_x >= 2 && mouse_x < 2 + w.rows &&
                w.first + mouse_x - 2 < w.lines) {
                const bool on_bar = mouse_x - 2 == w.sel;
                w.sel = mouse_x - 2;
                if (on_bar) {
                    w.clamp();
                    return {ListStep::kChoose, code};
                }
            }
            break;
        default:
            return {ListStep::kKey, code};
    }
    return {ListStep::kMoved, code};
}

void raise_list_window(const ListWindow& w) {
    if (frame_open(w.handle)) frame(w.handle, kOpRaise, nullptr, w.handle);
}

void close_list_window(ListWindow& w) {
    help_reference = w.saved_help;
    frame(w.handle, kOpClose, nullptr, 0);
    w.handle = -1;
}

}  // namespace editor
