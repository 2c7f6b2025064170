// The screen listing: one line per record in a scrolling window; a chosen record opens in the
// key editor.
#include <algorithm>

#include "editor/key_editor.h"
#include "editor/listing.h"
#include "editor/listing_records.h"
#include "tui/frame.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "tui/mouse.h"
#include "tui/print.h"

using namespace tui;

namespace {

// Shows the records in a window of fixed height and runs a loop that clamps the view, draws it,
// waits in the scroll bar for a key or mouse action, and then moves the view or opens a record.
// The view holds no text: lines are fetched by record number at every draw, so an edit shows on
// the next pass. The highlighted record is the first visible number plus the bar's line, and both
// must be clamped before use because several keys set them without checking the count.
constexpr int kRows = 19;          // list lines, frame rows 2-20
constexpr size_t kTextWidth = 77;  // columns 2-78
constexpr int kBarWidth = 78;

struct ListView {
    int handle = 0;
    int count = 0;
    int first = 0;  // record shown on the first line
    int sel = 0;    // line of the highlight bar

    void clamp() {
        first = std::clamp(first, 0, std::max(count - 1, 0));
        sel = std::clamp(sel, 0, kRows - 1);
        if (count == 0) {
            sel = 0;
        } else if (first + sel >= count) {
            sel = count - 1 - first;
        }
    }
    // Rows past the last record come back as empty lines and are padded to full width, so they
    // overwrite what stood there before.
    void draw() const {
        for (int r = 0; r < kRows; ++r) {
            std::string line = cut_line(listing_line(first + r), kTextWidth);
            line.resize(kTextWidth, ' ');
            locate(handle, 2 + r, 2);
            printl_n(handle, kColText, line.data(), line.size());
        }
        locate(handle, 2 + sel, 2);
        txcursor(handle, kBarWidth, kColText);
    }
    // Scrolls only as far as needed to keep the target visible: from first 0 and sel 18 of 50
    // records, one line down gives first 1 and sel 18.
    void move(int lines) {
        if (count == 0) return;
        int target = std::clamp(first + sel + lines, 0, count - 1);
        if (target < first) first = target;
        if (target >= first + kRows) first = target - kRows + 1;
        sel = target - first;
    }
};

}  // namespace

void Liste_to_Bildschirm() {
    ListView v;
    v.count = count_records();
    FrameDescriptor d;
    d.row = 2;
    d.column = 1;
    d.height = 21;
    d.width = 80;
    d.text_attr = 0x17;
    d.border_attr = 0x1F;
    d.flags = kBorderSingle | kCloseBox;
    v.handle = _frame(kOpOpen, &d, 0);
    if (v.handle < 0) return;
    MouseRegion list{2, 2, kRows, 76, kKeyInside, 0};
    mousekey(v.handle, kMkRegister, &list);
    const char* saved_help = hilfsverweis;
    // Set only after the frame has opened, so the early return above has nothing to restore.
    hilfsverweis = GetHelpText(5100);

    for (;;) {
        v.clamp();
        v.draw();
        ScrollBar bar;
        bar.row = 2;
        bar.column = 80;
        bar.length = kRows;
        // One position for each possible first line of a full page: 30 records give 12 positions,
        // first 0 to 11. A list that fits the window has one.
        bar.positions = static_cast<uint16_t>(std::max(v.count - 18, 1));
        // The bar counts from 1 and the view from 0, hence the minus 1 where the position is read
        // back.
        bar.position = static_cast<uint16_t>(v.first + 1);
        bar.flags = 0x01;
        frame_handle = v.handle;
        const int code = _scrollbar(&bar);
        txcursor(v.handle, 0, kColText);
        const bool from_mouse = last_mouse_status != 0;
        if (code == kKeyEsc || code == kKeyCloseBox) break;
        bool choose = false;
        switch (code) {
            case kKeyDown:
            case kKeyUp:
                if (from_mouse) {
                    v.first = bar.position - 1;
                } else {
                    v.move(code == kKeyDown ? 1 : -1);
                }
                break;
            case kKeyTrack:
                v.first = bar.position - 1;
                break;
            case kKeyPgDn:
            case kKeyPgUp: {
                const int step = code == kKeyPgDn ? kRows : -kRows;
                // Stops at the last full page: with 30 records, a page down from 0 goes to 11, not
                // 19.
                v.first = std::clamp(v.first + step, 0, std::max(v.count - kRows, 0));
                break;
            }
            case kKeyEnd:
                // End goes to the bottom line of the window, not of the list; in a short list the
                // next clamp pulls the bar up to the last record.
                v.sel = kRows - 1;
                break;
            case kKeyHome:
                v.sel = 0;
                break;
            case kKeyCtrlPgDn:
                v.first = std::max(v.count - kRows, 0);
                v.sel = kRows - 1;
                break;
            case kKeyCtrlPgUp:
                v.first = 0;
                v.sel = 0;
                break;
            case kKeyEnter:
                choose = v.count > 0;
                break;
            case kKeyInside:
                // A click moves the bar; a click on the line under the bar chooses it.
                if (mouse_frame == v.handle && mouse_x >= 2 && mouse_x < 2 + kRows &&
                    v.first + mouse_x - 2 < v.count) {
                    const int line = mouse_x - 2;
                    choose = line == v.sel;
                    v.sel = line;
                }
                break;
            default:
                break;
        }
        if (choose) {
            v.clamp();
            const ListedRecord r = find_record(v.first + v.sel);
            if (r.record) {
                Edit_One_String(r.key, r.place);
                if (frame_open(v.handle)) frame(v.handle, kOpRaise, nullptr, v.handle);
                // The edit may have changed the number of records, so the count is taken again
                // before the next clamp and draw.
                v.count = count_records();
            }
        }
    }
    hilfsverweis = saved_help;
    frame(v.handle, kOpClose, nullptr, 0);
}
