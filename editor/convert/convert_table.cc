// The list window of the ASCII convert table: one line per entry, a line for a new entry,
// deleting, loading and saving.
#include "editor/convert/convert_table.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/settings.h"
#include "editor/convert/convert_data.h"
#include "editor/listing/listing_records.h"
#include "editor/screen/list_window.h"
#include "editor/screen/messages.h"
#include "tui/frame.h"
#include "tui/keys.h"
#include "tui/print.h"

using namespace core;

using namespace tui;

namespace editor {

namespace {

constexpr int kRows = 17;  // entry lines, frame rows 2-18
// Codes of the two buttons, which come back as `step.code` in show_convert_table.
constexpr int kKeyLoad = 1212, kKeySave = 1219;

// Line `count` is the placeholder for a new entry; a full table has none, and lines further down
// are empty. Character 41 with the code 10 gives " ASCII(41H) = 0x10".
std::string entry_line(int j, int count) {
    if (j == count && count < kConvertEntries) return " ASCII(..) = ....";
    if (j >= count) return {};
    char part[16];
    std::snprintf(part, sizeof part, " ASCII(%02XH) =", convert_chars[static_cast<size_t>(j)]);
    std::string line = part;
    const auto& e = convert_codes[static_cast<size_t>(j)];
    for (int k = 1; k <= e[0]; ++k) {
        std::snprintf(part, sizeof part, " 0x%02X", e[static_cast<size_t>(k)]);
        line += part;
    }
    return line;
}

// The separator goes on row 19, directly below the entry rows, with the buttons under it.
void draw_frame_parts(int handle) {
    std::string separator(78, '\xC4');
    locate(handle, 19, 2);
    printl_n(handle, kColBorder, separator.data(), separator.size());
    add_button(handle, 20, 10, "~Load", kKeyLoad);
    add_button(handle, 20, 25, "~Save", kKeySave);
    add_button(handle, 20, 38, "Esc=Cancel", kKeyEsc);
    add_button(handle, 20, 56, "Del=Delete Line", kKeyDel);
}

}  // namespace

// Works on the unpacked arrays and brings the stored string up to date after each change, so
// closing the window has nothing left to save.
void show_convert_table() {
    ListWindow w{.rows = kRows, .region_width = 77};
    int count = unpack_convert_table();
    // Every entry and, while there is room, the line for a new one.
    const auto reload = [&] {
        // Packing drops entries without codes or with character 0, and unpacking closes the gaps.
        // Line numbers therefore match array indexes again.
        pack_convert_table();
        count = unpack_convert_table();
        w.lines = std::min(count + 1, kConvertEntries);
    };
    // One entry gives two lines, while twenty entries give min(21, 20) = 20, without a
    // placeholder.
    w.lines = std::min(count + 1, kConvertEntries);
    if (!open_list_window(w, 5100)) return;
    draw_frame_parts(w.handle);
    for (;;) {
        const ListStep step = list_window_step(w, [&](int j) { return entry_line(j, count); });
        if (step.kind == ListStep::kClose) break;
        if (step.kind == ListStep::kChoose) {
            // On the placeholder line the index equals `count`, so the dialog fills the first free
            // slot. After Esc the arrays are unchanged and the reload stores the same entries.
            edit_convert_table(w.current());
            raise_list_window(w);
            reload();
            continue;
        }
        switch (step.code) {
            case kKeyPgDn:
                w.move(kRows);
                break;
            case kKeyPgUp:
                w.move(-kRows);
                break;
            case kKeyDel:
                // The placeholder is no entry, so Del does nothing there.
                if (w.current() < count) {
                    delete_convert_entry(w.current());
                    reload();
                }
                break;
            case kKeyLoad:
                // A cancelled or rejected load leaves the arrays alone, so reloading is harmless
                // then.
                load_convert_file();
                reload();
                break;
            case kKeySave:
                // An empty table asks for no name and writes no file.
                if (count > 0) save_convert_file();
                break;
            default:
                break;
        }
    }
    close_list_window(w);
}

}  // namespace editor
