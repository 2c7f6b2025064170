// The input field editor `edit_field`: the editing loop with insert and overwrite, selection,
// word movement, clipboard slots, scrolling and mouse positioning.
#include "tui/field_editor.h"

#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "tui/cells.h"
#include "tui/console_bios.h"
#include "tui/frame.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "tui/mouse.h"

namespace tui {

// Each slot takes 80 characters and a terminating zero. The slots live outside the editing state,
// so text copied in one field can be pasted in another.
std::array<std::array<char, 81>, 12> clipboard_slots{};

namespace {

// These codes are given to the mouse regions that edit_field registers for itself. They come back
// from wait_key and are handled in the same switch as the keys.
constexpr int kLeftMarker = 1411;
constexpr int kRightMarker = 1412;
constexpr int kTextRegion = 1413;
constexpr int kHelpNotInCodePage = 2004;  // why a typed character was refused

// The characters copied with the clipboard slots from a field that keeps characters (empty for
// a slot filled from another field), so that pasting gives back what the slot's cells show.
std::array<std::u32string, 12> clipboard_characters;

// The character a code page 437 cell stands for where a field keeps characters.
char32_t character_of(char cell) {
    // The cast comes first because a plain char may be negative for 80h and above, which would
    // fail the comparison and the table lookup.
    const auto b = static_cast<uint8_t>(cell);
    return b < 0x80 ? b : platform::cp437_to_unicode(b);
}

bool keeps_characters(const FieldEditState& st) {
    // load_characters sizes the string to the field length, which is at least 1, so even an empty
    // text turns this on. Edits must keep `characters` and `work` equally long, cell for cell.
    return !st.characters.empty();
}

// Characters whose cell changed in place (case conversion, a reformatted text) follow it.
void characters_follow_cells(FieldEditState& st) {
    for (size_t i = 0; i < st.characters.size(); ++i) {
        // A cell that still matches is left alone. Converting it back from the cell would turn a
        // character that is merely shown as "?" into a real question mark.
        if (platform::cp437_shown(st.characters[i]) != st.work[i]) {
            st.characters[i] = character_of(st.work[i]);
        }
    }
}

bool word_char(char c) {
    // Unsigned, so that the accented letters of code page 437 from 80h on compare as large values
    // and count as parts of words.
    const uint8_t u = static_cast<uint8_t>(c);
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
           (u >= 0x80 && u <= 0xA5);
}

int text_end(const std::string& s) {
    // `work` is padded to the full field length, so the end of the text is found from the blanks:
    // "12  " gives 2, and a blank field gives 0.
    int n = static_cast<int>(s.size());
    while (n > 0 && s[n - 1] == ' ') --n;
    return n;
}

bool has_selection(const FieldEditState& st) {
    // An anchor of -1 means no selection. An anchor equal to the end is an empty one, as after a
    // mouse press without movement.
    return st.anchor >= 0 && st.anchor != st.sel_end;
}
int sel_low(const FieldEditState& st) {
    // The selection can be drawn out to the left, leaving the end below the anchor. Users of the
    // range take it from low up to, but not including, high.
    return std::min(st.anchor, st.sel_end);
}
int sel_high(const FieldEditState& st) {
    return std::max(st.anchor, st.sel_end);
}

// Draws the visible part; `active` chooses the editing colours.
void draw(const FieldEditState& st, bool active, bool show_all_selected = false,
          bool hide_selection = false) {
    const FieldRecord& f = st.field;
    const uint8_t rest = active ? colour_table[7] : colour_attribute(st.frame, kColText);
    const uint8_t sel = active ? colour_table[8] : colour_attribute(st.frame, kColTextInverse);
    // Without a selection both bounds stay 0, an empty range that no cell falls into.
    int lo = has_selection(st) && !hide_selection ? sel_low(st) : 0;
    int hi = has_selection(st) && !hide_selection ? sel_high(st) : 0;
    if (show_all_selected) lo = 0, hi = f.length;
    for (int i = 0; i < f.width; ++i) {
        const int k = st.first + i;
        char c = k < static_cast<int>(st.work.size()) ? st.work[k] : ' ';
        // Just the display is blanked; `work` still holds what was typed.
        if (f.flags & kFlHidden) c = ' ';
        put_cells(st.frame, f.row, f.column + i, k >= lo && k < hi ? sel : rest,
                  std::string_view(&c, 1));
    }
    if (!(f.flags & kFlNoMarkers)) {
        const uint8_t attr = colour_attribute(st.frame, kColText);
        if (f.column > 1)
            put_cells(st.frame, f.row, f.column - 1, attr, st.first > 0 ? "\x11" : " ");
        // The right marker tells of text beyond the view, not of blanks the field could take.
        const size_t beyond = static_cast<size_t>(st.first + f.width);
        // With a width of 2 and the view at 0, "  12" shows the marker because "12" lies beyond
        // the view, while "12  " does not.
        const bool more =
            beyond < st.work.size() && st.work.find_first_not_of(' ', beyond) != std::string::npos;
        put_cells(st.frame, f.row, f.column + f.width, attr, more ? "\x10" : " ");
    }
}

// Scrolls the view so that the cursor is visible.
void follow_cursor(FieldEditState& st) {
    const int w = st.field.width, len = st.field.length;
    // The view jumps by about a third of its width, 3 cells for a width of 10. The minimum of 1
    // matters for a width of 1, where the division gives 0 and the loops below would never end.
    // The cursor must lie within 0 to length - 1, or the second loop would stick at the last view
    // position.
    const int step = std::max(1, (w + 1) / 3);
    while (st.cursor < st.first) st.first = std::max(0, st.first - step);
    while (st.cursor >= st.first + w) st.first = std::min(len - w, st.first + step);
}

void delete_range(FieldEditState& st, int from, int to) {
    if (to <= from) return;
    st.work.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
    // Blanks at the end keep the length fixed, which the indexing elsewhere relies on. Deleting 1
    // to 3 from "abcdef" gives "adef  " with the cursor at 1.
    st.work.append(static_cast<size_t>(to - from), ' ');
    if (keeps_characters(st)) {
        st.characters.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
        st.characters.append(static_cast<size_t>(to - from), U' ');
    }
    st.cursor = from;
    st.anchor = -1;
}

void delete_selection(FieldEditState& st) {
    if (has_selection(st)) delete_range(st, sel_low(st), sel_high(st));
    // Also drops an empty selection, which would otherwise stay behind as an anchor for the next
    // extending move.
    st.anchor = -1;
}

int word_left(const FieldEditState& st) {
    // First the separators left of the cursor are skipped, then the word before them. In "ab cd"
    // with the cursor on "c" this gives 0.
    int i = st.cursor;
    while (i > 0 && !word_char(st.work[i - 1])) --i;
    while (i > 0 && word_char(st.work[i - 1])) --i;
    return i;
}

int word_right(const FieldEditState& st) {
    const int n = st.field.length;
    int i = st.cursor;
    while (i < n && word_char(st.work[i])) ++i;
    while (i < n && !word_char(st.work[i])) ++i;
    // Both loops can run to the end of the field when no further word follows, but the cursor has
    // to stand on a cell. In "ab cd" position 0 leads to 3.
    return std::min(i, n - 1);
}

// Moves the cursor; with `extend` the selection follows, otherwise it is cleared.
void move_to(FieldEditState& st, int to, bool extend) {
    to = clamp_to_range(to, 0, st.field.length - 1);
    if (extend) {
        // The anchor is set where the first extending move starts and is kept by the following
        // ones, so the selection can grow, shrink and turn round.
        if (st.anchor < 0) st.anchor = st.cursor;
        st.sel_end = to;
    } else {
        st.anchor = -1;
    }
    st.cursor = to;
}

// Types the cell `c`; a field that keeps characters keeps `ch` for it (0: the cell's own).
void type_char(FieldEditState& st, char c, char32_t ch = 0) {
    // Typing replaces the selection. This has to come before the tests for a full field, because
    // the deletion is what frees cells at the end.
    delete_selection(st);
    const int n = st.field.length;
    const bool keep = keeps_characters(st);
    if (ch == 0) ch = character_of(c);
    // A field of one cell is overwritten in both modes; the rules below would refuse every key
    // once it is filled.
    if (n == 1) {
        st.work[0] = c;
        if (keep) st.characters[0] = ch;
        return;
    }
    if (parameter & kParInsert) {
        // Inserting pushes the last cell out, so it must be blank or text would be lost. Typing
        // "x" at 1 in "abc " gives "axbc"; in "abcd" it beeps.
        if (st.work[n - 1] != ' ') {
            sound_bell();
            return;
        }
        st.work.insert(static_cast<size_t>(st.cursor), 1, c);
        st.work.pop_back();
        if (keep) {
            st.characters.insert(static_cast<size_t>(st.cursor), 1, ch);
            st.characters.pop_back();
        }
    } else {
        // The cursor cannot move past the last cell, so without this test further typing would
        // keep replacing the final character of a full field.
        if (st.cursor == n - 1 && st.work[n - 1] != ' ') {
            sound_bell();
            return;
        }
        st.work[st.cursor] = c;
        if (keep) st.characters[static_cast<size_t>(st.cursor)] = ch;
    }
    if (st.cursor < n - 1) ++st.cursor;
    follow_cursor(st);
}

void flash(const FieldEditState& st, bool all, bool hide) {
    // A short blink confirms a copy: with `all` the whole field is marked, with `hide` the
    // selection disappears. present() shows it before the pause, then the normal colours return.
    draw(st, true, all, hide);
    platform::console().present();
    platform::sleep_us(100'000);
    draw(st, true);
}

void clipboard(FieldEditState& st, int code) {
    if (code >= kKeyCtrlF1 && code <= kKeyCtrlF1 + 11) {
        std::array<char, 81>& slot = clipboard_slots[code - kKeyCtrlF1];
        const bool sel = has_selection(st);
        // Without a selection the text up to its last nonblank character is copied. At most 80
        // characters are taken, leaving room for the zero.
        const int from = sel ? sel_low(st) : 0;
        const int to = sel ? sel_high(st) : text_end(st.work);
        const int n = std::min(to - from, 80);
        std::memcpy(slot.data(), st.work.data() + from, static_cast<size_t>(n));
        slot[static_cast<size_t>(n)] = '\0';
        clipboard_characters[code - kKeyCtrlF1] =
            keeps_characters(st) ? st.characters.substr(from, n) : std::u32string();
        flash(st, !sel, sel);
        return;
    }
    // The caller passes nothing but the Ctrl-F and Alt-F codes, so what is left here is a paste.
    // It replaces the whole field, not the selection, and cuts text longer than the field.
    const char* text = clipboard_slots[code - kKeyAltF1].data();
    const size_t n = std::min(std::strlen(text), st.work.size());
    std::fill(st.work.begin(), st.work.end(), ' ');
    std::memcpy(st.work.data(), text, n);
    if (keeps_characters(st)) {
        std::fill(st.characters.begin(), st.characters.end(), U' ');
        const std::u32string& kept = clipboard_characters[code - kKeyAltF1];
        for (size_t i = 0; i < n; ++i) {
            // The slot's own characters while its cells still show them.
            const bool same = kept.size() == n && platform::cp437_shown(kept[i]) == text[i];
            st.characters[i] = same ? kept[i] : character_of(text[i]);
        }
    }
    st.anchor = -1;
    // The cursor goes behind the pasted text, or onto the last cell when the text fills the field.
    st.cursor = std::min(static_cast<int>(n), st.field.length - 1);
    follow_cursor(st);
}

void load(FieldEditState& st, const FieldRecord& f) {
    st.work.assign(f.length, ' ');
    if (!f.value) return;
    // A fixed value has no terminating zero and is read at full length; another value ends at its
    // zero or at the field length, whichever comes first.
    size_t n = (f.flags & kFlFixed) ? f.length : strnlen(f.value, f.length);
    const char* from = f.value;
    // Numbers can arrive right-aligned, so "  12" is loaded as "12  " and editing starts at the
    // first digit.
    if (f.type == kFieldNumber || f.type == kFieldSigned) {
        while (n > 0 && *from == ' ') ++from, --n;
    }
    std::memcpy(st.work.data(), from, n);
}

// A field that keeps characters takes its text from them, not from its value.
void load_characters(FieldEditState& st, const FieldRecord& f, const std::u32string& text) {
    st.work.assign(f.length, ' ');
    st.characters.assign(f.length, U' ');
    if (f.flags & kFlHidden) return;
    // Text longer than the field is cut, and the rest of a shorter one keeps the blanks assigned
    // above.
    for (size_t i = 0; i < std::min(text.size(), st.characters.size()); ++i) {
        st.characters[i] = text[i];
        st.work[i] = platform::cp437_shown(text[i]);
    }
}

// Asked after the editing keys had their turn, so Left and Right get here just at the ends of the
// field. A false result makes the caller beep and stay.
bool ends_input(int code, uint16_t flags) {
    if (code == kKeyEnter) return true;
    const bool move = code == kKeyTab || code == kKeyShiftTab || code == kKeyUp ||
                      code == kKeyDown || code == kKeyHome || code == kKeyEnd || code == 1507 ||
                      code == 1501 || code == kKeyPgUp || code == kKeyPgDn ||
                      code == kKeyCtrlPgUp || code == kKeyCtrlPgDn || code == 1005 ||
                      code == kKeyLeft || code == kKeyRight;
    // This comes before the function-key range because 1005 lies in both: it is governed by
    // kFlNoMoves, not by kFlNoFKeys.
    if (move) return !(flags & kFlNoMoves);
    if (code >= 1001 && code <= 1072) return !(flags & kFlNoFKeys);
    if ((code >= kKeyAltA && code <= kKeyAltMinus) || (code >= kKeyAlt1 && code <= 1310)) {
        return true;
    }
    if (code >= kKeyCtrlA && code <= 1126) return !(flags & kFlNoCtrl);
    if (code >= 2000) return flags & kFlCommands;
    return false;
}

}  // namespace

// Works on a copy of the record, so corrected sizes and places stay local; the value, the
// characters and the view position go back to the caller. A value buffer needs `length` + 1 bytes
// (2 for a length of 0), or `length` bytes with kFlFixed.
int edit_field(FieldRecord* record) {
    frame_init();
    FieldEditState st;
    st.field = *record;
    FieldRecord& f = st.field;
    st.frame = frame_handle;
    if (f.type > kFieldKeyText) fatal_error(160);
    if (f.length == 0) f.length = 1;
    // The mask needs an entry for each position of the field. fatal_error exits, so the code below
    // can rely on the type and the mask.
    if (f.type == kFieldMasked && (!f.extra || std::strlen(f.extra) < f.length)) fatal_error(161);
    if (f.row == 0 || f.column == 0) {
        // The position comes packed, with the row in the low 16 bits and the column above them:
        // 00050003h is row 3, column 5. A coordinate the caller gave is kept.
        const uint32_t at = _locate(0, 0);
        if (f.row == 0) f.row = static_cast<uint8_t>(at & 0xFFFF);
        if (f.column == 0) f.column = static_cast<uint8_t>(at >> 16);
    }
    f.width = static_cast<uint8_t>(clamp_to_range(f.width, 2, f.length));
    // For a length of 1 the clamp above can return its lower bound of 2, which would show a cell
    // the field does not have.
    if (f.width > f.length) f.width = f.length;
    f.position = static_cast<uint8_t>(clamp_to_range(f.position, 0, f.length - f.width));
    st.first = f.position;
    // The caller's buffer is blanked before loading, so the old content of a hidden field neither
    // appears nor comes back with Esc.
    if ((f.flags & kFlHidden) && record->value) {
        std::memset(record->value, ' ', f.length);
        if (!(f.flags & kFlFixed)) record->value[f.length] = '\0';
    }
    load(st, f);
    if (record->characters) load_characters(st, f, *record->characters);
    // Taken after loading, so Esc and a timeout return to the text as loaded, with padding added
    // and leading blanks of numbers removed.
    const std::string old = st.work;
    const std::u32string old_characters = st.characters;
    if (norm_cursor == 0) norm_cursor = 0x0607;
    if (insert_cursor == 0) insert_cursor = 0x0007;
    const int end = std::min(text_end(st.work), f.length - 1);
    if (parameter & kParSelectAll) {
        st.anchor = 0;
        st.sel_end = text_end(st.work);
        st.cursor = 0;
    }
    // Overrides the cursor position set for select-all, while the selection itself stays. A full
    // field puts the cursor on its last cell.
    if (parameter & kParInsert) st.cursor = end;
    follow_cursor(st);
    draw(st, true);

    // Counts the registrations, because how many there are depends on the markers; the same number
    // is removed at the end.
    int regions = 0;
    auto add_region = [&](int column, int width, int code, uint8_t type) {
        MouseRegion r;
        r.row = f.row;
        r.column = static_cast<uint8_t>(column);
        r.height = 1;
        r.width = static_cast<uint8_t>(width);
        r.code = static_cast<uint16_t>(code);
        r.type = type;
        mousekey(st.frame, kMkRegister, &r);
        ++regions;
    };
    if (!(f.flags & kFlNoMarkers) && f.column > 1) add_region(f.column - 1, 1, kLeftMarker, 0x0F);
    if (!(f.flags & kFlNoMarkers) && f.column + f.width <= 80) {
        add_region(f.column + f.width, 1, kRightMarker, 0x0F);
    }
    add_region(f.column, f.width, kTextRegion, 0x07);

    const int mode = (f.flags & kFlPlainWait) ? kKeyWaitPlain : kKeyWaitMenu;
    int result = 0;
    for (;;) {
        locate(st.frame, f.row, f.column + st.cursor - st.first);
        // Set again on each pass, since Ins may have switched the mode in the pass before.
        bios_set_cursor_shape((parameter & kParInsert) ? insert_cursor : norm_cursor);
        MouseRegion rec;
        const int code = wait_key(mode, &rec);
        const bool own = rec.code == 0 || mouse_frame == st.frame;
        // Codes below 512 are characters, and their low byte is what goes into the cell. They skip
        // the checks for frames and commands below.
        if (code > 0 && code < 512) {
            type_char(st, static_cast<char>(code));
            draw(st, true);
            continue;
        }
        if (code == kKeyTimeout) {
            // A timeout gives up the changes and bypasses check_field_text, so unfinished input
            // cannot hold the field open.
            st.work = old;
            st.characters = old_characters;
            st.anchor = -1;
            st.cursor = 0;
            result = code;
            break;
        }
        // These events leave at once with the text as it stands, neither restored nor checked.
        // With kFlAllFrames they go on to the switches below instead.
        if (!(f.flags & kFlAllFrames)) {
            if (code == kKeyCloseBox || code == kKeyAltTab) {
                result = code;
                break;
            }
            if (!own) {
                result = kKeyOtherFrame;
                break;
            }
        }
        // These codes are dropped here with `continue`; further down they could sound the bell or
        // end the input.
        switch (code) {
            case 993:
            case 994:
            case 996:
            case 998:
            case kKeyAltDown:
            case kKeyAltUp:
                continue;
            case kKeyCloseBox:
                continue;  // only reached with flag 0400h
            case kKeyNotInCodePage: {
                const char32_t typed = platform::console().read_code_point();
                // The "?" holds the place on the screen while `characters` keeps the real code
                // point, so both strings stay in step.
                if (keeps_characters(st) && typed != 0) {
                    type_char(st, '?', typed);
                    draw(st, true);
                    continue;
                }
                // The text cannot hold it: say so rather than drop it unseen.
                sound_bell();
                // The help text is swapped just for this message and then put back, so the help
                // key shows the field's own help again.
                const char* saved_help = help_reference;
                help_reference = get_help_text(kHelpNotInCodePage);
                show_help();
                help_reference = saved_help;
                draw(st, true);
                continue;
            }
            default:
                break;
        }
        bool handled = true;
        switch (code) {
            case kKeyLeft:
                // At the first cell the key is left unhandled, so that it can end the input and
                // the caller can go to a neighbouring field. Right does the same at the last cell.
                if (st.cursor == 0) {
                    handled = false;
                    break;
                }
                move_to(st, st.cursor - 1, false);
                break;
            case kKeyRight:
                if (st.cursor >= f.length - 1) {
                    handled = false;
                    break;
                }
                move_to(st, st.cursor + 1, false);
                break;
            case 1504:
                move_to(st, 0, false);
                break;
            case 1506:
                move_to(st, text_end(st.work), false);
                break;
            case 1604:
                move_to(st, word_left(st), false);
                break;
            case 1606:
                move_to(st, word_right(st), false);
                break;
            case 1804:
                move_to(st, st.cursor - 1, true);
                break;
            case 1806:
                // Done without move_to, which stops the selection end at length - 1. The end is
                // exclusive and must be able to reach the length, or the last cell could not be
                // selected: in a field of 4 with the cursor at 3, the end becomes 4 and the cursor
                // stays at 3.
                if (st.anchor < 0) st.anchor = st.cursor;
                st.sel_end = std::min(st.cursor + 1, static_cast<int>(f.length));
                st.cursor = std::min(st.cursor + 1, f.length - 1);
                break;
            case 1904:
                move_to(st, 0, true);
                break;
            case 1906:
                if (st.anchor < 0) st.anchor = st.cursor;
                // Sets the end directly for the same reason as Shift with one step to the right: a
                // full field has its text end one past the last cursor position.
                st.sel_end = text_end(st.work);
                st.cursor = std::min(st.sel_end, f.length - 1);
                break;
            case 1954:
                move_to(st, word_left(st), true);
                break;
            case 1956:
                move_to(st, word_right(st), true);
                break;
            case kLeftMarker:
                // The view scrolls by one cell and the cursor is pulled along if it would fall
                // outside; the text and the selection stay.
                if (st.first > 0) --st.first;
                st.cursor = std::clamp(st.cursor, st.first, st.first + f.width - 1);
                break;
            case kRightMarker:
                if (st.first + f.width < f.length) ++st.first;
                st.cursor = std::clamp(st.cursor, st.first, st.first + f.width - 1);
                break;
            case kTextRegion: {
                const int col = mouse_y;
                // With the field at column 17 and the view at 2, an event in column 20 means
                // position 2 + 20 - 17 = 5.
                int pos = st.first + col - f.column;
                // Dragging past an edge scrolls by one cell per event. The clamp follows the
                // scrolling, so the newly shown cell is included.
                if (col < f.column && st.first > 0) --st.first;
                if (col >= f.column + f.width && st.first + f.width < f.length) ++st.first;
                pos = std::clamp(pos, st.first, st.first + f.width - 1);
                // The first event sets the anchor and later ones move the other end, until the
                // release of the button clears `dragging`.
                if (st.dragging) {
                    st.sel_end = pos;
                } else {
                    st.anchor = pos;
                    st.sel_end = pos;
                    st.dragging = true;
                }
                st.cursor = pos;
                break;
            }
            case kKeyMouseUp:
                st.dragging = false;
                // A click without dragging places the cursor and leaves no selection.
                if (st.anchor == st.sel_end) st.anchor = -1;
                break;
            case kKeyIns:
                // The mode is kept in the shared `parameter`, so it also holds for fields edited
                // later.
                parameter ^= kParInsert;
                break;
            case kKeyDel:
                if (has_selection(st)) {
                    delete_selection(st);
                } else {
                    delete_range(st, st.cursor, st.cursor + 1);
                }
                break;
            case kKeyBackspace:
                if (has_selection(st)) {
                    delete_selection(st);
                } else if (st.cursor > 0) {
                    delete_range(st, st.cursor - 1, st.cursor);
                }
                break;
            case 1510:
                std::fill(st.work.begin() + st.cursor, st.work.end(), ' ');
                if (keeps_characters(st)) {
                    std::fill(st.characters.begin() + st.cursor, st.characters.end(), U' ');
                }
                st.anchor = -1;
                break;
            case 1600:
                // Opens a gap at the cursor in both typing modes and leaves the cursor there. It
                // is refused when the last cell is filled, as that character would be pushed out.
                if (st.work.back() == ' ') {
                    st.work.insert(static_cast<size_t>(st.cursor), 1, ' ');
                    st.work.pop_back();
                    if (keeps_characters(st)) {
                        st.characters.insert(static_cast<size_t>(st.cursor), 1, U' ');
                        st.characters.pop_back();
                    }
                } else {
                    sound_bell();
                }
                break;
            case 1123: {  // Ctrl-W
                // Starts with the single cell under the cursor, which is all that goes if it is no
                // word character. Otherwise both ends spread over the word: in "ab cd" with the
                // cursor on "d", 3 to 5 is deleted.
                int a = st.cursor, b = st.cursor + 1;
                if (word_char(st.work[st.cursor])) {
                    while (a > 0 && word_char(st.work[a - 1])) --a;
                    while (b < f.length && word_char(st.work[b])) ++b;
                }
                delete_range(st, a, b);
                break;
            }
            case 1125:  // Ctrl-Y
                std::fill(st.work.begin(), st.work.end(), ' ');
                // Needs no test for kept characters, since filling an empty string does nothing.
                std::fill(st.characters.begin(), st.characters.end(), U' ');
                st.anchor = -1;
                st.cursor = st.first = 0;
                break;
            default:
                handled = false;
        }
        // With kFlNoClipboard these keys stay unhandled and go on to ends_input, which decides
        // whether they end the input.
        if (!handled && !(f.flags & kFlNoClipboard) &&
            ((code >= kKeyCtrlF1 && code <= kKeyCtrlF1 + 11) ||
             (code >= kKeyAltF1 && code <= kKeyAltF1 + 11))) {
            clipboard(st, code);
            handled = true;
        }
        if (handled) {
            if (code != kLeftMarker && code != kRightMarker) follow_cursor(st);
            draw(st, true);
            continue;
        }
        bool restore = false;
        if (code == kKeyEsc || code == kKeyF12) {
            // With kFlNoEsc, Esc beeps and F12 passes on to the check like another function key,
            // unless kFlNoFKeys refuses it too. Without the flag both keys restore the text.
            if (f.flags & kFlNoEsc) {
                if (code == kKeyEsc) {
                    sound_bell();
                    continue;
                }
                if (f.flags & kFlNoFKeys) {
                    sound_bell();
                    continue;
                }
            } else {
                restore = true;
            }
        } else if (!ends_input(code, f.flags)) {
            sound_bell();
            continue;
        }
        // Restoring skips the check, so the field can be left even when the typed text is not
        // valid.
        if (restore) {
            st.work = old;
            st.characters = old_characters;
            st.anchor = -1;
            result = code;
            break;
        }
        // A refused text keeps the user in the field. The check can also rewrite the text, as when
        // "3*4" becomes its result, so the view is adjusted after either outcome.
        if (!check_field_text(st)) {
            follow_cursor(st);
            draw(st, true);
            continue;
        }
        follow_cursor(st);
        result = code;
        break;
    }
    bios_set_cursor_shape(no_cursor);
    // Case conversion applies to restored and timed-out text as well. If both flags are set, the
    // lower-case pass runs last and decides.
    if (f.flags & kFlUpper) {
        for (char& c : st.work) c = static_cast<char>(to_upper437(static_cast<uint8_t>(c)));
    }
    if (f.flags & kFlLower) {
        for (char& c : st.work) c = static_cast<char>(to_lower437(static_cast<uint8_t>(c)));
    }
    // Has to follow the check and the case conversion, which change just the cells, and come
    // before the characters are handed back.
    characters_follow_cells(st);
    draw(st, false);
    if (record->characters) *record->characters = st.characters;
    if (record->value) {
        // The value is written blank-padded to the full length: "12" in a field of 4 becomes "12
        // " and a zero.
        std::memcpy(record->value, st.work.data(), f.length);
        if (!(f.flags & kFlFixed)) record->value[f.length] = '\0';
    }
    // The next call on this record starts with the same part of the text in view.
    record->position = static_cast<uint8_t>(st.first);
    // Removal takes the last region each time, so exactly as many calls as registrations leave the
    // regions that were there before untouched.
    for (int i = 0; i < regions; ++i) {
        MouseRegion r;
        mousekey(st.frame, kMkRemoveLast, &r);
    }
    return result;
}

}  // namespace tui
