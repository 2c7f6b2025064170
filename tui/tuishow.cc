// tuishow: a showcase of the text UI library for trying it in a real terminal. A main frame
// with a list (cursor bar and scroll bar), a notes frame that can be moved and dragged, and
// the help viewer on F1. Esc or Alt+X on the main frame ends it.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tui/console_bios.h"
#include "tui/frame.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "tui/menu_types.h"
#include "tui/mouse.h"
#include "tui/print.h"
#include "tui/tuishow_forms.h"

using namespace tui;

namespace {

// Sets up help and key input, opens a main, a list and a notes frame, then loops over one event at
// a time. frame_handle decides where input comes from: run_scrollbar for the list frame, wait_key
// for the others. Codes a frame handles itself restart the loop; the rest pass through the menu
// bar and then the common commands. List holds the selection and scroll state, and the scroll bar
// is rebuilt from it on each pass.
constexpr int kItems = 20;
// Equals the list frame's height of 12 less its two border rows, so change both together.
constexpr int kVisible = 10;

const char kBuiltinHelp[] =
    "~tuishow\n\nThis window is the help viewer. It shows the text that F1\n"
    "belongs to, ten lines at a time.\n\n~Up and ~Down move the cursor, ~PgUp and ~PgDn move by a\n"
    "page, ~Ctrl+PgUp and ~Ctrl+PgDn go to the start and the end.\n"
    "The scroll bar on the right works with the mouse.\n\n"
    "Line 10\nLine 11\nLine 12\nLine 13\nLine 14\nLine 15\nLine 16\nEnd of the help text.\n";

std::string program_dir() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    // readlink adds no terminating zero, which is why one byte of buf was held back above.
    buf[n] = 0;
    std::string s = buf;
    const size_t slash = s.rfind('/');
    // "/usr/bin/tuishow" gives "/usr/bin". A program in the root directory gives an empty string,
    // which still works because the caller appends "/KTBEDIT.HLP".
    return slash == std::string::npos ? "." : s.substr(0, slash);
}

void load_help() {
    const char* env = std::getenv("KTBHELP");
    // KTBHELP replaces the whole path, not just the directory. The joined string is a temporary
    // that lives only until this call returns.
    read_help_file(env ? env : (program_dir() + "/KTBEDIT.HLP").c_str());
    help_reference = get_help_text(6200);
    // Keeps F1 useful when the text cannot be found.
    if (!help_reference) help_reference = kBuiltinHelp;
}

int open_frame(int row, int col, int height, int width, uint8_t flags, const char* title,
               uint8_t text, uint8_t border) {
    FrameDescriptor d;
    d.row = static_cast<int16_t>(row);
    d.column = static_cast<int16_t>(col);
    d.height = static_cast<uint8_t>(height);
    d.width = static_cast<uint8_t>(width);
    d.flags = flags;
    d.title = title;
    d.text_attr = text;
    d.border_attr = border;
    return _frame(kOpOpen, &d, 0);
}

// top and sel count items from 0. move() keeps sel within 0..19 and inside the visible window
// top..top+9; code that sets top directly must clamp sel itself.
struct List {
    int handle = 0;
    int top = 0;
    int sel = 0;
    void draw() {
        for (int i = 0; i < kVisible; ++i) {
            locate(handle, 2 + i, 2);
            _printh(handle, " Item %-2d  %-14s", top + i + 1,
                    (top + i) % 3 == 0   ? "alpha"
                    : (top + i) % 3 == 1 ? "beta"
                                         : "gamma");
        }
        // Screen row of the selection: with top 5 and sel 12 it is row 9. Row 1 is the border.
        locate(handle, 2 + sel - top, 2);
        txcursor(handle, 26, kColText);
    }
    void move(int delta) {
        sel = clamp_to_range(sel + delta, 0, kItems - 1);
        if (sel < top) top = sel;
        // Scrolls just far enough to put the selection on the last visible row. PgDn from item 0
        // gives sel 10 and top 1; from sel 15 it clamps to 19 with top 10.
        if (sel > top + kVisible - 1) top = sel - kVisible + 1;
    }
};

}  // namespace

int main() {
    load_help();
    // Paired with the kKeyWaitRemove call at the end of main, after the frames are closed.
    wait_key(kKeyWaitInstall, nullptr);
    const int rows = bios_rows(), cols = bios_columns();
    FrameDescriptor main_desc;
    main_desc.height = static_cast<uint8_t>(rows);
    main_desc.width = static_cast<uint8_t>(cols);
    main_desc.flags = kBorderDouble | kFixed;
    main_desc.title = "tuishow";
    main_desc.text_attr = 0x17;
    main_desc.border_attr = 0x1F;
    main_desc.menu = tuishow::menu_list();
    const int main_frame = _frame(kOpOpen, &main_desc, 0);
    // The last inside row, as row `rows` holds the bottom border. run_dialog later writes its
    // result one row higher.
    _locate(rows - 1, 3);
    _printdf(kColText, kColBorder,
             "~F1 help ~F2 dialog ~F10 menu ~Up/~Down list ~Tab frame ~f fatal ~Esc/~Alt+X quit");
    _locate(3, 60);
    _printf("Shadows and borders");

    List list;
    list.handle = open_frame(3, 4, 12, 30, kBorderSingle | kKeepHighlights, "List", 0x70, 0x70);
    const int notes =
        open_frame(8, 40, 9, 34, kBorderSingle | kCloseBox | kKeepHighlights, "Notes", 0x1E, 0x1B);
    // These calls name no handle and go to the current frame, so they must run while notes, opened
    // last, is still current.
    _locate(2, 2);
    _printdf(kColText, kColBorder, "Drag me by my ~border,\n");
    _printdf(kColText, kColBorder, "or move me with the ~arrows.\n");
    _printdf(kColText, kColBorder, "~Tab brings the next frame up.");
    // Brings the list to the front, so the loop starts with its branch.
    frame(list.handle, kOpRaise, nullptr, list.handle);

    for (;;) {
        int code = 0;
        MouseRegion rec;
        if (frame_handle == list.handle) {
            list.draw();
            ScrollBar bar;
            bar.row = 2;
            bar.column = 30;
            bar.length = kVisible;
            // Counts the possible values of top, not the items: 20 - 10 + 1 = 11, so top 0..10
            // maps to position 1..11.
            bar.positions = kItems - kVisible + 1;
            bar.position = static_cast<uint16_t>(list.top + 1);
            bar.flags = 0x01;
            code = run_scrollbar(&bar);
            // Key and bar arrow return the same code, so this tells them apart. A click scrolls
            // the window and pulls the selection along: from top 0 and sel 0, a click on the lower
            // arrow makes both 1. A key moves the selection, and the changed bar.position is
            // dropped.
            const bool mouse = last_mouse_status != 0;
            if (code == kKeyDown || code == kKeyUp) {
                if (mouse) {
                    list.top = bar.position - 1;
                    list.sel = clamp_to_range(list.sel, list.top, list.top + kVisible - 1);
                } else {
                    list.move(code == kKeyDown ? 1 : -1);
                }
                continue;
            }
            if (code == kKeyTrack) {
                list.top = bar.position - 1;
                list.sel = clamp_to_range(list.sel, list.top, list.top + kVisible - 1);
                continue;
            }
            if (code == kKeyPgDn || code == kKeyPgUp) {
                list.move(code == kKeyPgDn ? kVisible : -kVisible);
                continue;
            }
            // Clicks in other frames or on the border rows fall through to the common handling.
            // Row 5 with top 4 selects item 7, counted from 0.
            if (code == kKeyInside && mouse_frame == list.handle && mouse_x >= 2 &&
                mouse_x <= 1 + kVisible) {
                list.sel = list.top + mouse_x - 2;
                continue;
            }
        } else {
            code = wait_key(kKeyWaitPlain, &rec);
            if (frame_handle == notes) {
                // Arrow keys move the notes frame itself; -1 marks codes that are no move.
                const int op = code == kKeyLeft    ? kOpLeft
                               : code == kKeyRight ? kOpRight
                               : code == kKeyUp    ? kOpUp
                               : code == kKeyDown  ? kOpDown
                                                   : -1;
                if (op >= 0) {
                    _frame(op, nullptr, 0);
                    continue;
                }
            }
        }
        const bool title = code >= kKeyMenuTitle && code <= 5354 && frame_handle == main_frame;
        if (code == kKeyF10 || code == kKeyAltDown || title) {
            // The menu bar belongs to the main frame: open it there, over the other frames,
            // with the options the Options menu form set last time already in force.
            tuishow::apply_options();
            const int current = frame_handle;
            frame_handle = main_frame;
            code = run_pulldown(code);
            // Restored before the commands below, which compare frame_handle to choose what Esc
            // and the close box do.
            frame_handle = current;
        }
        // Repeated because the menu may just have changed the options.
        tuishow::apply_options();
        if (code == 0) continue;  // the menu was left without a choice
        if (code == 1002 || code == tuishow::kCmdDialog) {
            tuishow::run_dialog(main_frame, rows - 2);
            continue;
        }
        if (code == tuishow::kCmdAbout) {
            tuishow::about_box();
            continue;
        }
        // Must precede the plain Esc test: Esc in another frame only raises the main frame, and
        // the next Esc ends the program.
        if (code == kKeyAltX || (code == kKeyEsc && frame_handle == main_frame)) break;
        if (code == kKeyEsc) {
            frame(main_frame, kOpRaise, nullptr, main_frame);
        } else if (code == kKeyTab) {
            _frame(kOpRaiseBottom, nullptr, 0);
        } else if (code == kKeyCloseBox && frame_open(notes) && frame_handle == notes) {
            _frame(kOpClose, nullptr, 0);
        } else if (code == 'f' || code == 'F') {
            _frame(99, nullptr, 0);  // not an op: the fatal-error box, exit status 173
        } else if ((code == kKeyFrameGrab || code == kKeyInside) && mouse_frame != 0 &&
                   mouse_frame != frame_handle && frame_open(mouse_frame)) {
            frame(mouse_frame, kOpRaise, nullptr, mouse_frame);
        }
    }
    while (top_frame != 0) _frame(kOpClose, nullptr, 0);
    wait_key(kKeyWaitRemove, nullptr);
    return 0;
}
