// The list window of the ASCII convert table: one line per entry, a line for a new entry,
// deleting, loading and saving.
#include "editor/convert_table.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/settings.h"
#include "editor/convert_data.h"
#include "editor/listing_records.h"
#include "editor/messages.h"
#include "tui/frame.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "tui/mouse.h"
#include "tui/print.h"

using namespace tui;

namespace {

constexpr int kRows = 17;  // entry lines, frame rows 2-18
constexpr size_t kTextWidth = 77;
constexpr int kBarWidth = 78;
// Codes that draw_frame_parts gives to the Load and Save buttons and that the loop's switch takes
// back from _scrollbar, so both places must use the same values.
constexpr int kKeyLoad = 1212, kKeySave = 1219;

// Element 0 of an entry is its number of codes and the codes follow from element 1. Character 41H
// with {2, 0x1E, 0x9E} gives " ASCII(41H) = 0x1E 0x9E". Indexes past the last line give an empty
// string, so draw() can ask for a full page of a short table.
std::string entry_line(int j, int count) {
    if (j == count && count < kConvertEntries) return " ASCII(..) = ....";
    if (j >= count) return {};
    char part[16];
    std::snprintf(part, sizeof part, " ASCII(%02XH) =", asciichar[static_cast<size_t>(j)]);
    std::string line = part;
    const auto& e = convertscancodes[static_cast<size_t>(j)];
    for (int k = 1; k <= e[0]; ++k) {
        std::snprintf(part, sizeof part, " 0x%02X", e[static_cast<size_t>(k)]);
        line += part;
    }
    return line;
}

struct ConvertView {
    int handle = 0;
    int count = 0;  // entries
    int first = 0;  // entry on the first line
    int sel = 0;    // line of the bar

    // Lines the bar may reach: every entry and the line for a new one.
    int lines() const { return std::min(count + 1, kConvertEntries); }
    int current() const { return first + sel; }
    // `first` is limited before `sel`, whose range depends on it: with 5 entries there are 6
    // lines, so first = 3 leaves sel at most 2. lines() is at least 1, which keeps both ranges
    // valid.
    void clamp() {
        first = std::clamp(first, 0, std::max(lines() - 1, 0));
        sel = std::clamp(sel, 0, std::min(kRows, lines() - first) - 1);
    }
    // Scrolls just as far as the target line needs. With 20 lines, first 0 and sel 16, move(1)
    // gives target 17, first 1 and sel 16; a further move(kRows) stops at 19 with first 3.
    void move(int n) {
        const int target = std::clamp(current() + n, 0, lines() - 1);
        if (target < first) first = target;
        if (target >= first + kRows) first = target - kRows + 1;
        sel = target - first;
    }
    void draw() const {
        for (int r = 0; r < kRows; ++r) {
            std::string line = cut_line(entry_line(first + r, count), kTextWidth);
            // Padding to the full width overwrites what a longer line left on this row.
            line.resize(kTextWidth, ' ');
            locate(handle, 2 + r, 2);
            printl_n(handle, kColText, line.data(), line.size());
        }
        locate(handle, 2 + sel, 2);
        txcursor(handle, kBarWidth, kColText);
    }
    // To be called after each change to the arrays: the count is taken again from the packed
    // table, and clamp() brings the bar back when the table has become shorter.
    void reload() {
        pack_convert_table();
        count = unpack_convert_table();
        clamp();
    }
};

void draw_frame_parts(int handle) {
    std::string separator(78, '\xC4');
    locate(handle, 19, 2);
    printl_n(handle, kColBorder, separator.data(), separator.size());
    setze_Maus_Taste(handle, 20, 10, "~Load", kKeyLoad);
    setze_Maus_Taste(handle, 20, 25, "~Save", kKeySave);
    // Esc and Del carry the codes of the real keys, so one branch in the loop serves both key and
    // button.
    setze_Maus_Taste(handle, 20, 38, "Esc=Cancel", kKeyEsc);
    setze_Maus_Taste(handle, 20, 56, "Del=Delete Line", kKeyDel);
    MouseRegion list{2, 2, kRows, 77, kKeyInside, 0};
    mousekey(handle, kMkRegister, &list);
}

}  // namespace

void Convert_Liste_to_Bildschirm() {
    ConvertView v;
    v.count = unpack_convert_table();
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
    draw_frame_parts(v.handle);
    const char* saved_help = hilfsverweis;
    hilfsverweis = GetHelpText(5100);
    for (;;) {
        v.clamp();
        v.draw();
        ScrollBar bar;
        bar.row = 2;
        bar.column = 80;
        bar.length = kRows;
        // One position for each possible first line of a full page: 20 lines give 4 positions, 17
        // or fewer give 1. Positions count from 1 and `first` from 0, hence the +1 here and the -1
        // where the position is read back.
        bar.positions = static_cast<uint16_t>(std::max(v.lines() - kRows + 1, 1));
        bar.position = static_cast<uint16_t>(v.first + 1);
        bar.flags = 0x01;
        frame_handle = v.handle;
        const int code = _scrollbar(&bar);
        txcursor(v.handle, 0, kColText);
        const bool from_mouse = last_mouse_status != 0;
        if (code == kKeyEsc || code == kKeyCloseBox) break;
        bool open = false;
        switch (code) {
            case kKeyDown:
            case kKeyUp:
                // From the mouse, the scroll bar has already worked out the new position and the
                // page scrolls; from the keyboard, the bar moves by one line.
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
                v.move(kRows);
                break;
            case kKeyPgUp:
                v.move(-kRows);
                break;
            case kKeyHome:
                v.sel = 0;
                break;
            case kKeyEnd:
                v.sel = kRows - 1;
                break;
            case kKeyCtrlPgUp:
                v.first = v.sel = 0;
                break;
            case kKeyCtrlPgDn:
                // Shows the last full page: 20 lines give first 3, and sel 16 is then entry 19.
                v.first = std::max(v.lines() - kRows, 0);
                v.sel = kRows - 1;
                break;
            case kKeyEnter:
                open = true;
                break;
            case kKeyInside:
                // A click moves the bar; a click on the line under the bar opens it.
                if (mouse_frame == v.handle && mouse_x >= 2 && mouse_x < 2 + kRows &&
                    v.first + mouse_x - 2 < v.lines()) {
                    // Compared before sel is changed; the other way round, the first click on a
                    // line would open it at once.
                    open = mouse_x - 2 == v.sel;
                    v.sel = mouse_x - 2;
                }
                break;
            case kKeyDel:
                // The line for a new entry has the index v.count and holds nothing to delete.
                if (v.current() < v.count) {
                    delete_convert_entry(v.current());
                    modified = 1;
                    v.reload();
                }
                break;
            case kKeyLoad:
                if (Load_Convert_File()) modified = 1;
                v.reload();
                break;
            case kKeySave:
                if (v.count > 0) Save_Convert_File();
                break;
            default:
                break;
        }
        if (open) {
            v.clamp();
            Edit_CONVERT_Table(v.current());
            if (frame_open(v.handle)) frame(v.handle, kOpRaise, nullptr, v.handle);
            v.reload();
        }
    }
    hilfsverweis = saved_help;
    frame(v.handle, kOpClose, nullptr, 0);
}
