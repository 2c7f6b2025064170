// The menu bar: drawing the bar of a frame, bar mode, pull-down menus and menu forms. A chosen
// item comes back to the key wait as an ordinary key code.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "tui/cells.h"
#include "tui/console_bios.h"
#include "tui/dialog_engine.h"
#include "tui/frame.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "tui/menu_text.h"
#include "tui/menu_types.h"
#include "tui/mouse.h"
#include "tui/print.h"

namespace tui {

// Index 0 in get_help_text's numbering for the running bar: title t shows text menu_help_base + t,
// so with 40 the third title shows 42 and the system menu shows 40 plus the number of real titles.
// Zero leaves the caller's help_reference in force.
int menu_help_base = 0;

namespace {

// Menu whose bar mode is running, null outside it. run_pulldown saves the previous value on entry
// and puts it back on exit, so a bar mode started inside another one restores the outer menu.
const MenuTitle* running_menu = nullptr;

// Layout of one frame's bar, worked out afresh by bar_of for each use. Indexes 0 to titles - 1 are
// real titles and index `titles` is the system menu if there is one. `column` has no element for
// the system menu, so code that reads it must handle that index first.
struct Bar {
    int frame = 0;
    const MenuTitle* menu = nullptr;
    int row = 1;
    int titles = 0;           // real titles
    bool system = false;      // a system menu follows them
    std::vector<int> column;  // frame column of each title's text
    // Mutable so that highlight_title can take a const Bar. It must agree with the screen, because
    // it is the only record of which cells have to be swapped back.
    mutable int marked = -1;  // highlighted title, or -1
};

Bar bar_of(int h) {
    Bar b;
    b.frame = h;
    b.menu = frame_descriptors[h].menu;
    b.row = menu_bar_row(h);
    if (!b.menu) return b;
    b.system = has_system_menu(b.menu);
    // On row 1 the system mark fills columns 2 to 4 and a title's highlight begins one column
    // before its text, so the first text can start at 6 at the earliest.
    int col = b.system && b.row == 1 ? 6 : 4;
    for (const MenuTitle* t = b.menu; t->title; ++t) {
        b.column.push_back(col);
        // The two extra columns are the highlight's margins, which makes neighbouring highlights
        // adjoin: a four-letter title at column 4 covers 3 to 8, the next text starts at 10 and
        // its highlight at 9.
        col += length_without_tildes(t->title) + 2;
        ++b.titles;
    }
    return b;
}

int total(const Bar& b) {
    return b.titles + (b.system ? 1 : 0);
}

const MenuTitle& entry(const Bar& b, int t) {
    return b.menu[t];  // the system menu is the terminating entry at index `titles`
}

uint8_t hot_colour() {
    return (parameter & kParHotLetters) ? colour_table[3] : colour_table[0];
}

// Prints `text` with "~" hot letters at (row, column) of a frame.
void put_hot(int h, int row, int column, const char* text, uint8_t attr, uint8_t hot) {
    // A "~" makes the character after it hot and is not printed itself; "~~" gives a hot tilde,
    // and a "~" at the end of the text prints as it is. Characters go out singly because the
    // colour can change at each one, with put_cells giving the next column.
    for (const char* p = text; *p; ++p) {
        if (*p == '~' && p[1]) {
            ++p;
            column = put_cells(h, row, column, hot, std::string_view(p, 1));
        } else {
            column = put_cells(h, row, column, attr, std::string_view(p, 1));
        }
    }
}

// Swaps the colour pair of `colour_table` entry 0 in the cells of title `t` (one column to its
// left, two wider) directly in the frame's cells, so that the highlight stays while a pull-down
// covers the frame. Applying it with `on` false swaps back.
void swap_title_cells(const Bar& b, int t, bool on) {
    // Three bits each, so the bright and blink bits are dropped: 1Fh gives foreground 7 and
    // background 1.
    const int fg = colour_table[0] & 7, bg = (colour_table[0] >> 4) & 7;
    const int len = length_without_tildes(entry(b, t).title) + 2;
    cursor_bar(b.frame, b.row, b.column[t] - 1, on ? fg : bg, on ? bg : fg, len);
}

// Keeps at most one title marked. Whatever `t` is, the title remembered in `marked` is unmarked
// first; with `on` false that is all that happens and `t` is not used. Marking the title that is
// already marked returns at once, so its cells are not swapped a second time.
void highlight_title(const Bar& b, int t, bool on) {
    if (on && b.marked == t) return;
    if (b.marked >= 0) {
        const int was = b.marked;
        b.marked = -1;
        if (was == b.titles) {
            // With the bar on row 2 the mark shows only while selected, as draw_menu_bar prints it
            // on row 1 alone; unmarking there writes blanks.
            put_cells(b.frame, b.row, 2, colour_table[0], b.row == 1 ? " \xF0 " : "  ");
        } else {
            swap_title_cells(b, was, false);
        }
    }
    if (!on) return;
    b.marked = t;
    if (t == b.titles) {
        // Below a title the first title starts at column 4, so there the selected mark takes
        // only columns 2 and 3.
        // Swapped like a cursor bar: no blink or bright background from the foreground.
        const uint8_t attr =
            static_cast<uint8_t>(((colour_table[0] & 0x07) << 4) | ((colour_table[0] >> 4) & 0x07));
        // With 1Fh in entry 0 the selected mark is printed in 71h.
        put_cells(b.frame, b.row, 2, attr, b.row == 1 ? " \xF0 " : "\xF0 ");
        return;
    }
    swap_title_cells(b, t, true);
}

bool is_item_code(int code) {
    // Codes an item may return: 2000 to 2999, the time-out, 1411, 1412, or a value found in
    // bios_key_codes. Zero is refused even if the table holds it. run_pull stops with error 221
    // when a chosen item fails this test.
    if (code >= 2000 && code < 3000) return true;
    if (code == kKeyTimeout || code == 1411 || code == 1412) return true;
    return std::find(bios_key_codes.begin(), bios_key_codes.end(), code) != bios_key_codes.end() &&
           code != 0;
}

int item_code(const MenuItem& item) {
    // A code below 256 is an index into bios_key_codes, so an item can name a key briefly: 16
    // gives 1216 (Alt-P) and 164 gives 1001 (F1). Larger codes are returned unchanged.
    return item.code < 256 ? bios_key_codes[item.code] : item.code;
}

// True when `code` is the code of an enabled item of any ordinary pull-down.
bool is_shortcut(const Bar& b, int code) {
    if (code == 0) return false;
    for (int t = 0; t < total(b); ++t) {
        const MenuTitle& e = entry(b, t);
        // Entries with `fields` are menu forms, whose items are lines of the form and carry no key
        // to compare.
        if (e.fields || !e.items) continue;
        for (int i = 0; i < e.count; ++i) {
            if (e.items[i].enabled && std::strcmp(e.items[i].text, "@") != 0 &&
                item_code(e.items[i]) == code) {
                return true;
            }
        }
    }
    return false;
}

int title_of_alt(const Bar& b, int code) {
    // Searches the real titles only, since the system menu has no title text. If two titles share
    // a hot letter, the first one wins.
    for (int t = 0; t < b.titles; ++t) {
        if (menu_hot_code(entry(b, t).title) == code) return t;
    }
    return -1;
}

bool is_alt_code(int code) {
    // The first range holds what alt_code_of_char gives for letters and "?", the second the
    // digits. Alt-Space (1200) lies outside both, so run_pulldown tests for it separately.
    return (code >= 1201 && code <= 1230) || (code >= 1301 && code <= 1310);
}

// One open pull-down.
struct Pull {
    int frame = -1;
    int width = 0;         // item text width (bar width)
    std::vector<int> row;  // frame row of each item (0 for separator-only entries)
    int esc_row = 0;       // row of "Esc=Cancel"
    int count = 0;         // item entries
    int current = -1;      // highlighted entry, count = the "Esc=Cancel" line, -1 none
};

bool item_numbered(const MenuTitle& e) {
    // Numbers have one digit, hence the limit. Separator-only entries count towards it: nine items
    // and one lone line make ten entries, and the menu then has no numbers.
    return (parameter & kParNumberedMenus) && e.count < 10;
}

bool separator_only(const MenuItem& item) {
    // "@" alone is just a line across the menu, while "@Quit" is a line followed by the item
    // "Quit", which takes two rows.
    return std::strcmp(item.text, "@") == 0;
}

const char* item_text(const MenuItem& item) {
    return item.text[0] == '@' ? item.text + 1 : item.text;
}

// Places a pull-down frame of the given size under title `t`.
FrameDescriptor place(const Bar& b, int t, int height, int width) {
    const FrameDescriptor& f = frame_descriptors[b.frame];
    FrameDescriptor d;
    if (t == b.titles) {
        d.row = static_cast<int16_t>(f.row + 1);
        d.column = static_cast<int16_t>(f.column - 1);
    } else {
        // Frame coordinates start at 1, so the bar is on screen row f.row + b.row - 1 and the
        // pull-down starts on the row below it.
        d.row = static_cast<int16_t>(f.row + b.row);
        d.column = static_cast<int16_t>(f.column + b.column[t] - 1);
    }
    // A menu that would run off the bottom goes above the bar instead. On 25 rows, with the frame
    // at row 20, the bar on its row 1 and a height of 8, row 21 would end at 28; the menu moves to
    // row 12 and ends at 19, just over the bar.
    if (d.row + height - 1 > bios_rows()) {
        d.row = static_cast<int16_t>(f.row + b.row - 1 - height);
    }
    // Shifted left until its right edge meets the last column: 30 wide at column 60 of 80 would
    // end at 89, so it starts at 51.
    if (d.column + width - 1 > bios_columns()) {
        d.column = static_cast<int16_t>(bios_columns() - width + 1);
    }
    // If the menu fits neither below nor above, the top left corner is still kept on the screen.
    if (d.row < 1) d.row = 1;
    if (d.column < 1) d.column = 1;
    d.height = static_cast<uint8_t>(height);
    d.width = static_cast<uint8_t>(width);
    d.text_attr = colour_table[0];
    d.border_attr = colour_table[1];
    d.flags = 0x0E;
    return d;
}

int min_pull_width() {
    // Library text 2 is printed as the last line of each pull-down, so no menu may be narrower
    // than it.
    return static_cast<int>(std::strlen(library_text(2)));
}

// The highlight is the frame's text cursor stretched over p.width columns from column 3, so moving
// it needs no repainting of the item left behind. A length of 0 turns it off, which also happens
// for an index of -1 or an entry without a row.
void draw_item_bar(Pull& p, int entry_index, bool on) {
    if (entry_index < 0) {
        txcursor(p.frame, 0, kColText);
        return;
    }
    const int row = entry_index == p.count ? p.esc_row : p.row[entry_index];
    if (!on || row == 0) {
        txcursor(p.frame, 0, kColText);
        return;
    }
    locate(p.frame, row, 3);
    txcursor(p.frame, p.width, kColText);
}

Pull open_pull(const Bar& b, int t) {
    const MenuTitle& e = entry(b, t);
    Pull p;
    p.count = e.count;
    const bool num = item_numbered(e);
    int longest = 0, extra_rows = 0;
    for (int i = 0; i < e.count; ++i) {
        const MenuItem& it = e.items[i];
        if (separator_only(it)) continue;
        if (it.text[0] == '@') ++extra_rows;
        longest = std::max(longest, length_without_tildes(item_text(it)));
    }
    // Room for the digit, the point and the blank that are printed before each item.
    if (num) longest += 3;
    p.width = std::max(longest, min_pull_width()) + 2;
    // The four extra rows are the two borders, the line under the items and the cancel line. Five
    // entries, one of them "@" and one "@Quit", need 5 + 1 + 4 = 10 rows: entries on 2 to 7, the
    // line on 8, cancel on 9, the border on 10.
    FrameDescriptor d = place(b, t, e.count + extra_rows + 4, p.width + 4);
    p.frame = _frame(kOpOpen, &d, 0);
    // Returned before p.row is filled; run_pull checks the frame and does not touch the rest.
    if (p.frame < 0) return p;
    const uint8_t sep_attr = colour_table[1];
    const std::string line(p.width + 2, '\xC4');
    int row = 2, number = 0;
    p.row.assign(e.count, 0);
    for (int i = 0; i < e.count; ++i) {
        const MenuItem& it = e.items[i];
        if (separator_only(it) || it.text[0] == '@') {
            put_cells(p.frame, row, 2, sep_attr, line);
            ++row;
            if (separator_only(it)) continue;
        }
        p.row[i] = row;
        int col = 4;
        const bool dim = !it.enabled;
        const uint8_t attr = dim ? colour_table[2] : colour_table[0];
        if (num) {
            // Separator-only entries have already been skipped, so they use up no number, but
            // disabled items do. The digit search in run_pull has to count in the same way.
            const char n[4] = {static_cast<char>('1' + number), '.', ' ', 0};
            col = put_cells(p.frame, row, col, attr, n);
        }
        ++number;
        put_hot(p.frame, row, col, item_text(it), attr, dim ? attr : hot_colour());
        // Where disabled and enabled items have the same colour, a star in the margin tells them
        // apart.
        if (dim && colour_table[2] == colour_table[0]) put_cells(p.frame, row, 3, attr, "*");
        // The region covers the same cells as the highlight and reports kDlgField plus the entry
        // index, which run_pull turns back into the index. Disabled items get one too, so they can
        // be highlighted but not chosen.
        MouseRegion r{static_cast<uint8_t>(row),
                      3,
                      1,
                      static_cast<uint8_t>(p.width),
                      static_cast<uint16_t>(kDlgField + i),
                      0};
        mousekey(p.frame, kMkRegister, &r);
        ++row;
    }
    put_cells(p.frame, row, 2, sep_attr, line);
    ++row;
    p.esc_row = row;
    put_cells(p.frame, row, 4, colour_table[0], library_text(2));
    // The cancel line takes the index after the last entry, the same value that Pull::current uses
    // for it.
    MouseRegion r{static_cast<uint8_t>(row),
                  3,
                  1,
                  static_cast<uint8_t>(p.width),
                  static_cast<uint16_t>(kDlgField + e.count),
                  0};
    mousekey(p.frame, kMkRegister, &r);
    return p;
}

// Falls back to the cancel line when the menu has separators only or no entries at all; last_item
// does the same.
int first_item(const Pull& p) {
    for (int i = 0; i < p.count; ++i) {
        if (p.row[i]) return i;
    }
    return p.count;
}

int last_item(const Pull& p) {
    for (int i = p.count - 1; i >= 0; --i) {
        if (p.row[i]) return i;
    }
    return p.count;
}

int step_item(const Pull& p, int from, int dir) {
    // The cancel line is one more position in the ring, and entries with row 0 are passed over.
    // With four entries n is 5: down from cancel gives (4 + 1 + 5) % 5 = 0. From no highlight,
    // down starts at the first entry and up at the cancel line. Adding n keeps the remainder from
    // going negative.
    const int n = p.count + 1;
    int i = from < 0 ? (dir > 0 ? -1 : n) : from;
    for (int guard = 0; guard < n; ++guard) {
        i = (i + dir + n) % n;
        if (i == p.count || p.row[i]) return i;
    }
    return p.count;
}

// What ended a pull-down.
struct PullResult {
    // kTitle: a title chosen with the mouse; kTitleKey: with its Alt code.
    enum Kind { kChosen, kBack, kLeft, kRight, kTitle, kTitleKey, kClose } kind;
    // The key code to return for kChosen, the title index for kTitle and kTitleKey, and otherwise
    // 0.
    int code = 0;
};

// Runs one pull-down until something ends it; each exit after a successful open closes the frame
// first. `ignore_release` belongs to run_pulldown and says that the button press that opened the
// menu has not been released yet.
PullResult run_pull(const Bar& b, int t, bool via_mouse, bool at_last, bool& ignore_release) {
    const MenuTitle& e = entry(b, t);
    Pull p = open_pull(b, t);
    if (p.frame < 0) return {PullResult::kClose, 0};
    p.current = via_mouse ? -1 : (at_last ? last_item(p) : first_item(p));
    // Set once something other than the opening key has been handled. The Alt release that follows
    // an Alt-letter is let through by it and sets it further down, so a later Alt release closes
    // the menu.
    bool other_key = false;
    auto close = [&]() { _frame(kOpClose, nullptr, 0); };
    for (;;) {
        draw_item_bar(p, p.current, true);
        MouseRegion rec;
        int code = wait_key(kKeyWaitPlain, &rec);
        // A region code, or FFh in the row, marks a mouse event. Mouse events ring no bell for an
        // unknown code, and a choice made with the mouse skips the pause.
        const bool mouse = rec.code != 0 || rec.row == 0xFF;
        if ((code == kKeyMouseUp || code == kKeyMouseRelease) && ignore_release) {
            ignore_release = false;
            continue;
        }
        // Any other event ends the grace: after pressing on a title and dragging onto an item, the
        // release chooses that item.
        ignore_release = false;
        int chosen = -1;
        // The mouse only moves the highlight here; the choice is made on release. The frame is
        // compared as well, because only this frame's regions use the codes as item indexes.
        if (code >= kDlgField && code <= kDlgField + p.count && mouse_frame == p.frame) {
            p.current = code - kDlgField;
            continue;
        }
        // Off the items nothing stays highlighted, so a release there chooses nothing and the menu
        // remains open.
        if (code == 994 || (code == kKeyInside && mouse)) {
            p.current = -1;
            draw_item_bar(p, -1, false);
            continue;
        }
        if (code == kKeyMouseUp || code == kKeyMouseRelease) {
            // A release over any other frame cancels the whole menu, not just this pull-down.
            if (mouse_frame != p.frame) {
                const bool on_bar_frame = mouse_frame == b.frame;
                close();
                // The key wait keeps an event of another frame for that frame's next wait;
                // the release that closed the menu must not come back.
                if (on_bar_frame) wait_key(kKeyWaitPlain, nullptr);
                return {PullResult::kClose, 0};
            }
            if (p.current == p.count)
                code = kKeyEsc;
            else if (p.current >= 0) {
                if (!e.items[p.current].enabled) {
                    sound_bell();
                    continue;
                }
                chosen = p.current;
            } else {
                continue;
            }
        }
        if (chosen < 0) {
            // Three ways to choose by key follow, in this order: a digit in a numbered menu, an
            // Alt code of a title, then an item's hot letter. `continue` in the switch keeps the
            // menu open, while `break` goes on to these tests.
            const bool hot_key = (code > 0 && code < 256) || is_alt_code(code);
            switch (code) {
                case kKeyDown:
                    p.current = step_item(p, p.current, 1);
                    other_key = true;
                    continue;
                case kKeyUp:
                    p.current = step_item(p, p.current, -1);
                    other_key = true;
                    continue;
                case kKeyTab:
                    // Tab switches between the first item and the cancel line, Shift-Tab between
                    // the last item and the cancel line; from elsewhere they go to the item.
                    p.current = p.current == first_item(p) ? p.count : first_item(p);
                    continue;
                case kKeyShiftTab:
                    p.current = p.current == last_item(p) ? p.count : last_item(p);
                    continue;
                case kKeyEnter:
                    if (p.current == p.count) {
                        code = kKeyEsc;
                        break;
                    }
                    if (p.current < 0 || !e.items[p.current].enabled) {
                        sound_bell();
                        continue;
                    }
                    chosen = p.current;
                    break;
                default:
                    break;
            }
            if (chosen < 0 && code != kKeyEsc && item_numbered(e) && code >= '1' && code <= '9') {
                // Counts down over entries that have a row. With Open, "@", Save, the key 2 starts
                // at 1, Open brings it to 0, the line is skipped and Save is chosen. A disabled
                // item or a number too high only rings the bell.
                int number = code - '1';
                for (int i = 0; i < p.count; ++i) {
                    if (!p.row[i]) continue;
                    if (number-- == 0) {
                        if (e.items[i].enabled) chosen = i;
                        break;
                    }
                }
                if (chosen < 0) {
                    sound_bell();
                    continue;
                }
            } else if (chosen < 0 && code >= 256 && is_alt_code(code) &&
                       title_of_alt(b, code) >= 0) {
                // Alt with a title's letter opens that title, also the one already open: only
                // a plain letter picks an item.
                close();
                return {PullResult::kTitleKey, title_of_alt(b, code)};
            } else if (chosen < 0 && code != kKeyEsc && hot_key && (parameter & kParHotLetters)) {
                // Letters are compared as Alt codes, so "s" and "S" both become 1219 and match
                // either case in the item's text.
                const int alt = code < 256 ? alt_code_of_char(code) : 0;
                for (int i = 0; i < p.count && chosen < 0; ++i) {
                    if (alt != 0 && p.row[i] && e.items[i].enabled &&
                        menu_hot_code(item_text(e.items[i])) == alt) {
                        chosen = i;
                    }
                }
                if (chosen < 0 && code >= 256) {
                    // An Alt code that no item carries: another title, or a code to return.
                    close();
                    const int other = title_of_alt(b, code);
                    if (other >= 0) return {PullResult::kTitleKey, other};
                    // This ends the menu even if no item has the code. Without kParHotLetters the
                    // same key gets as far as is_shortcut, which accepts it only for an enabled
                    // item.
                    return {PullResult::kChosen, code};
                }
                if (chosen < 0) {
                    sound_bell();
                    continue;
                }
            }
        }
        if (chosen >= 0) {
            p.current = chosen;
            // A key can choose an item that was not highlighted, so the highlight is moved, shown
            // and held for 0.2 s before the menu disappears. With the mouse it is already there.
            if (!mouse) {
                draw_item_bar(p, chosen, true);
                platform::console().present();
                platform::sleep_us(200'000);
            }
            const int result = item_code(e.items[chosen]);
            if (!is_item_code(result)) fatal_error(221);
            close();
            return {PullResult::kChosen, result};
        }
        if (code == kKeyEsc || code == kKeyF12) {
            close();
            return {PullResult::kBack, 0};
        }
        if (code == kKeyLeft || code == kKeyRight) {
            close();
            return {code == kKeyLeft ? PullResult::kLeft : PullResult::kRight, 0};
        }
        if (code >= kKeyMenuTitle && code < kKeyMenuTitle + total(b)) {
            close();
            return {PullResult::kTitle, code - kKeyMenuTitle};
        }
        if (code == kKeyTimeout) {
            close();
            return {PullResult::kChosen, kKeyTimeout};
        }
        // The empty part of the bar reports kKeyF10 when clicked; only the F10 key itself closes
        // the menu.
        if ((code == kKeyF10 && !mouse) || (code == kKeyAltUp && other_key)) {
            close();
            return {PullResult::kClose, 0};
        }
        if (is_shortcut(b, code)) {
            close();
            return {PullResult::kChosen, code};
        }
        other_key = true;
        if (!mouse && code != kKeyAltUp && code != kKeyAltDown) sound_bell();
    }
}

// Runs a title that has `fields` as a dialog: its own lines, a separator and a button line. The
// result uses the same kinds as run_pull, so run_pulldown treats both alike.
PullResult run_form(const Bar& b, int t) {
    const MenuTitle& e = entry(b, t);
    std::vector<const char*> lines;
    int longest = min_pull_width();
    for (int i = 0; i < e.count; ++i) {
        lines.push_back(e.items[i].text);
        longest = std::max(
            longest, length_without_tildes(e.items[i].text) + (e.items[i].text[0] == '@' ? 1 : 0));
    }
    const std::string buttons =
        std::string("@") + library_text(1) + ")" + "@" + library_text(2) + "]";
    lines.push_back("@");
    lines.push_back(buttons.c_str());
    longest = std::max(longest, length_without_tildes(buttons.c_str()));
    FormRecord form;
    // Taken after the last push_back, which could move the array. `lines` and `buttons` must both
    // outlive the dialog calls, as the form only points into them.
    form.lines = lines.data();
    form.row_offset = 2;
    form.column_offset = 2;
    form.line_count = static_cast<uint8_t>(lines.size());
    form.flags = 0x6F;
    form.hot_attr = colour_table[3];
    FrameDescriptor d = place(b, t, static_cast<int>(lines.size()) + 2, longest + 2 + 4);
    // The options of a menu form keep their numbers, and a digit chooses one.
    const uint16_t saved_parameter = parameter;
    parameter |= kParNumberedMenus;
    // Puts back just the one bit, on every way out, so other bits of `parameter` changed while the
    // form ran keep their new values.
    struct Restore {
        uint16_t value;
        ~Restore() {
            parameter = static_cast<uint16_t>((parameter & ~kParNumberedMenus) |
                                              (value & kParNumberedMenus));
        }
    } restore{saved_parameter};
    // The first call passes 0, later rounds pass 1 to go on with the same form, and 2 ends it
    // after the loop. A negative code returns at once without that last call.
    int mode = 0;
    PullResult r{PullResult::kClose, 0};
    for (;;) {
        const int code = run_dialog_form(mode, &d, &form, e.fields);
        mode = 1;
        if (code < 0) return {PullResult::kClose, 0};
        if (code == kKeyEnter || code == kKeyF10 || code == kKeyAltUp || code == kKeyMouseRelease) {
            r = {PullResult::kClose, 0};
        } else if (code == kKeyEsc) {
            r = {PullResult::kBack, 0};
        } else if (code == kKeyTimeout) {
            r = {PullResult::kChosen, kKeyTimeout};
        } else if (code == kKeyLeft || code == kKeyRight) {
            r = {code == kKeyLeft ? PullResult::kLeft : PullResult::kRight, 0};
        } else if (code >= kKeyMenuTitle && code < kKeyMenuTitle + total(b)) {
            // Picking the title that is already open keeps the form as it is, whereas run_pull
            // closes and the title is opened again.
            if (code - kKeyMenuTitle == t) continue;
            r = {PullResult::kTitle, code - kKeyMenuTitle};
        } else if (title_of_alt(b, code) >= 0) {
            if (title_of_alt(b, code) == t) continue;
            r = {PullResult::kTitle, title_of_alt(b, code)};
        } else {
            continue;
        }
        break;
    }
    // Worked out before the form is ended. The extra wait must run only for this case; at any
    // other time it would swallow the user's next key.
    const bool release_on_bar = r.kind == PullResult::kClose && mouse_frame == b.frame &&
                                (last_mouse_status == kKeyMouseRelease);
    run_dialog_form(2, nullptr, nullptr, nullptr);
    if (release_on_bar) wait_key(kKeyWaitPlain, nullptr);  // drop the kept copy of the release
    return r;
}

}  // namespace

// The title list ends at an entry with a null title. That entry doubles as the system menu when
// its `items` is set, so a list without one must leave `items` null there.
bool has_system_menu(const MenuTitle* menu) {
    if (!menu) return false;
    while (menu->title) ++menu;
    return menu->items != nullptr;
}

int menu_bar_row(int handle) {
    return frame_descriptors[handle].title ? 2 : 1;
}

// Gives the code that Alt with the same key would send, or 0 if there is none: "a" and "A" give
// 1201, "1" gives 1301 and "0" gives 1310, after "9". Bar mode and hot letters compare these codes
// instead of characters.
int alt_code_of_char(int ch) {
    if (ch >= 'a' && ch <= 'z') return ch + 1104;
    if (ch >= 'A' && ch <= 'Z') return (ch | 0x20) + 1104;
    if (ch >= '1' && ch <= '9') return 1300 + ch - '0';
    if (ch == '0') return 1310;
    if (ch == 0x8E || ch == 0x84) return 1227;
    if (ch == 0x99 || ch == 0x94) return 1228;
    if (ch == 0x9A || ch == 0x81) return 1229;
    if (ch == '?') return 1230;
    return 0;
}

int menu_hot_code(const char* text) {
    if (!text) return 0;
    for (const char* p = text; *p; ++p) {
        // The first marked character decides, even if it has no Alt code. The cast matters for
        // characters above 7Fh, which would be negative where char is signed and match none of the
        // tests.
        if (*p == '~' && p[1] && p[1] != '~') return alt_code_of_char(static_cast<uint8_t>(p[1]));
    }
    return 0;
}

const MenuTitle* menu_of_dialog() {
    // While bar mode runs, its menu takes precedence, as the current frame may then be a pull-down
    // without a menu of its own.
    return running_menu ? running_menu : frame_descriptors[frame_handle].menu;
}

void draw_menu_bar(int h) {
    const Bar b = bar_of(h);
    if (!b.menu) return;
    const FrameDescriptor& f = frame_descriptors[h];
    const bool border = f.flags & kBorderMask;
    const int from = border ? 2 : 1, to = border ? f.width - 1 : f.width;
    // The blanks go first and the mark and titles are printed over them. With a border and a width
    // of 80 this is columns 2 to 79. The test keeps a very narrow frame from asking for a string
    // of negative length.
    if (to >= from) put_cells(h, b.row, from, colour_table[0], std::string(to - from + 1, ' '));
    MouseRegion row{static_cast<uint8_t>(b.row),
                    static_cast<uint8_t>(from),
                    1,
                    static_cast<uint8_t>(std::max(1, to - from + 1)),
                    kKeyF10,
                    0x08};
    mousekey(h, kMkRegister, &row);
    if (b.system) {
        MouseRegion mark{
            static_cast<uint8_t>(b.row), 2, 1, 3, static_cast<uint16_t>(5099 + total(b)), 0x80};
        insert_mouse_region(h, &mark);
        if (b.row == 1) put_cells(h, b.row, 3, colour_table[0], "\xF0");
    }
    for (int t = 0; t < b.titles; ++t) {
        const char* title = entry(b, t).title;
        const int len = length_without_tildes(title);
        // A title must end within the frame: in one 40 wide, six letters at column 36 would end at
        // 41 and stop the program.
        if (b.column[t] + len - 1 > f.width) fatal_error(184);
        put_hot(h, b.row, b.column[t], title, colour_table[0], hot_colour());
        MouseRegion r{
            static_cast<uint8_t>(b.row),   static_cast<uint8_t>(b.column[t] - 1),    1,
            static_cast<uint8_t>(len + 2), static_cast<uint16_t>(kKeyMenuTitle + t), 0x80};
        insert_mouse_region(h, &r);
    }
}

// The title whose hot letter has the Alt code `code`, or -1.
static int alt_letter_title(const Bar& b, int code) {
    // The range test also keeps out 0, which menu_hot_code returns for a title without a hot
    // letter and which would otherwise match it.
    if (code < kKeyAltA || code > kKeyAltMinus || !b.menu) return -1;
    for (int t = 0; t < b.titles; ++t) {
        if (entry(b, t).title && menu_hot_code(entry(b, t).title) == code) return t;
    }
    return -1;
}

// Offers a key code to the current frame's menu. A code that does not start bar mode comes back
// unchanged. Otherwise the result is the chosen item's code, a shortcut, an unmatched Alt code or
// the time-out, and 0 when the user left without choosing.
int run_pulldown(int code) {
    const int h = frame_handle;
    if (!frame_open(h) || !frame_descriptors[h].menu) return code;
    const bool title_code = code >= kKeyMenuTitle && code <= 5354;
    const Bar b = bar_of(h);
    // Alt with a title's hot letter opens that title: a terminal cannot report the Alt key
    // going down alone, so Alt+letter stands for Alt then the letter.
    const int alt_title = alt_letter_title(b, code);
    const bool system_key = code == kKeyAltSpace && b.system;
    if (!(code == kKeyF10 || title_code || alt_title >= 0 || system_key ||
          (code == kKeyAltDown && (parameter & kParHotLetters)))) {
        return code;
    }
    if (total(b) == 0) return code;
    if (title_code && code - kKeyMenuTitle >= total(b)) return code;
    CursorRecord saved;
    // From here on the cursor, running_menu and help_reference are changed and put back after the
    // loop. The loop must therefore be left with `break`; a `return` inside it would skip that.
    cursor_data(h, 10, &saved);
    bios_set_cursor_shape(no_cursor);
    const MenuTitle* outer = running_menu;
    running_menu = b.menu;
    const char* outer_help = help_reference;

    int t = (b.system && b.row == 1) ? b.titles : 0;
    bool open = false, via_mouse = false, at_last = false;
    // Each flag swallows the second half of the action that started bar mode: the release of the
    // button, the release of Alt, or another F10 code from the same click on the bar. Without them
    // the bar would close as soon as it opened.
    bool ignore_release = false, ignore_alt_up = code == kKeyAltDown, ignore_f10 = false;
    if (title_code) {
        t = code - kKeyMenuTitle;
        open = true;
        via_mouse = true;
        ignore_release = true;
    } else if (alt_title >= 0) {
        t = alt_title;
        open = true;
    } else if (system_key) {
        t = b.titles;
        open = true;
    } else if (code == kKeyF10 && last_mouse_status == kKeyF10) {
        ignore_release = true;
        ignore_f10 = true;
    }
    int result = 0;
    for (;;) {
        if (menu_help_base != 0) help_reference = get_help_text(menu_help_base + t);
        if (open) {
            highlight_title(b, t, true);
            const PullResult r = entry(b, t).fields
                                     ? run_form(b, t)
                                     : run_pull(b, t, via_mouse, at_last, ignore_release);
            // The key wait and the bar work on the current frame, so the bar's frame is made
            // current again after a pull-down.
            frame_handle = h;
            open = false;
            via_mouse = at_last = false;
            if (r.kind == PullResult::kChosen) {
                result = r.code;
                break;
            }
            if (r.kind == PullResult::kClose) break;
            // Esc in a pull-down goes back to the bar with the title still marked; a second Esc
            // leaves the bar.
            if (r.kind == PullResult::kBack) {
                highlight_title(b, t, true);
                ignore_alt_up = false;
            } else {
                highlight_title(b, t, false);
                // The system menu takes part in the ring. With three titles and a system menu,
                // left from title 0 gives (0 + 3) % 4 = 3, the system menu, and right from there
                // gives 0.
                if (r.kind == PullResult::kLeft) t = (t + total(b) - 1) % total(b);
                if (r.kind == PullResult::kRight) t = (t + 1) % total(b);
                if (r.kind == PullResult::kTitle || r.kind == PullResult::kTitleKey) {
                    t = r.code;
                    via_mouse = r.kind == PullResult::kTitle;
                }
                open = true;
                continue;
            }
        }
        highlight_title(b, t, true);
        MouseRegion rec;
        int k = wait_key(kKeyWaitPlain, &rec);
        const bool mouse = rec.code != 0 || rec.row == 0xFF;
        // In the bar a plain letter counts as Alt with that letter. If no title has it, bar mode
        // ends and returns the Alt code: "x" gives 1224, the same as Alt-X.
        if (k > 0 && k < 256 && alt_code_of_char(k)) k = alt_code_of_char(k);
        if (k == kKeyAltSpace && b.system) {
            highlight_title(b, t, false);
            t = b.titles;
            open = true;
            continue;
        }
        if (is_alt_code(k) || (k >= kKeyMenuTitle && k < kKeyMenuTitle + total(b))) {
            const int other = k >= kKeyMenuTitle ? k - kKeyMenuTitle : title_of_alt(b, k);
            if (other >= 0) {
                highlight_title(b, t, false);
                t = other;
                open = true;
                via_mouse = k >= kKeyMenuTitle;
                if (via_mouse) ignore_release = true;
                continue;
            }
            result = k;
            break;
        }
        // The Alt release is forgiven only if it is the very next event; any key in between clears
        // the flag, and the release then leaves the bar.
        ignore_alt_up = ignore_alt_up && k == kKeyAltUp;
        switch (k) {
            case kKeyEnter:
            case kKeyDown:
                open = true;
                continue;
            case kKeyUp:
                open = true;
                at_last = true;
                continue;
            case kKeyLeft:
            case kKeyRight:
                highlight_title(b, t, false);
                t = (t + (k == kKeyLeft ? total(b) - 1 : 1)) % total(b);
                continue;
            case kKeyHome:
            case kKeyCtrlLeft:
            case 1507:
                highlight_title(b, t, false);
                t = 0;
                continue;
            case kKeyEnd:
            case 1501:
            case kKeyCtrlRight:
                highlight_title(b, t, false);
                // The last real title, not the system menu. With no real titles, 0 is the system
                // menu's own index.
                t = b.titles > 0 ? b.titles - 1 : 0;
                continue;
            default:
                break;
        }
        if (k == kKeyAltUp && code == kKeyAltDown && rec.code == 0 && ignore_alt_up) {
            ignore_alt_up = false;
            continue;
        }
        if (k == kKeyEsc || k == kKeyF12 || k == kKeyAltUp) break;
        if (k == kKeyF10) {
            if (mouse && ignore_f10) {
                ignore_f10 = false;
                continue;
            }
            break;
        }
        if (k == kKeyMouseUp || k == kKeyMouseRelease) {
            // A pull-down clears the same flag through its reference, so a release is forgiven
            // once, in whichever of the two loops sees it.
            if (ignore_release) {
                ignore_release = false;
                continue;
            }
            break;
        }
        if (k == kKeyTimeout) {
            result = kKeyTimeout;
            break;
        }
        // An item's key works from the bar too, without its pull-down being opened.
        if (is_shortcut(b, k)) {
            result = k;
            break;
        }
        if (!mouse) sound_bell();
    }
    // The title is unmarked while the bar's frame is still open, since the swap is undone in that
    // frame's own cells.
    highlight_title(b, t, false);
    running_menu = outer;
    help_reference = outer_help;
    frame_handle = h;
    cursor_data(h, 11, &saved);
    return result;
}

}  // namespace tui
