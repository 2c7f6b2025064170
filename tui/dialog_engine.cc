// The dialog form engine `run_dialog_form`: set-up, the run loop with field actions, hot letters,
// buttons and navigation, and restoring the values on cancel.
#include "tui/dialog_engine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tui/dialog_engine_internal.h"
#include "tui/field_editor.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "tui/menu_types.h"
#include "tui/mouse.h"

namespace tui {

namespace {

// Key each button stands for, by button number.
constexpr int kButtonKey[7] = {kKeyEnter, kKeyEsc, kKeyF1, kKeyPgDn, kKeyPgUp, 1503, 1509};

// Relies on the numbering of the field types: those edited as text come before kFieldChoice. A new
// type has to be placed with that in mind.
bool is_input(const FieldRecord& f) {
    return f.type < kFieldChoice;
}

// Index text of a choice list: the digit before the last character.
char* list_index_digit(FieldRecord& f) {
    if (!f.extra) return nullptr;
    const size_t n = std::strlen(f.extra);
    // An index text shorter than two characters has no digit, and the callers then take choice 0.
    return n >= 2 ? f.extra + n - 2 : nullptr;
}

void set_list_from_index(FieldRecord& f) {
    const char* digit = list_index_digit(f);
    const int index = digit && *digit >= '0' && *digit <= '9' ? *digit - '0' : 0;
    // The position is the offset of the shown choice in the value text. The choices have equal
    // length and one separator between them, so with length 4, choice 2 starts at 2 * 5 = 10.
    f.position = static_cast<uint8_t>(index * (f.length + 1));
}

// Copies what a cancel must bring back. Input fields are saved over their full length, which their
// buffers must therefore hold, and the others by their first character, the mark of a choice or
// check field. A list keeps its state in the digit of its index text, so that text is saved too.
void save_values(Dialog& d) {
    d.save.assign(d.count, {});
    d.extra_save.assign(d.count, {});
    for (int i = 0; i < d.count; ++i) {
        const FieldRecord& f = d.fields[i];
        if (f.type == kFieldList && f.extra) d.extra_save[i] = f.extra;
        if (!f.value) continue;
        const size_t n = is_input(f) ? f.length : 1;
        d.save[i].assign(f.value, n);
    }
}

void restore_values(Dialog& d) {
    for (int i = 0; i < d.count; ++i) {
        FieldRecord& f = d.fields[i];
        // An empty copy means there was nothing to save, and the field is left alone. The index
        // text is written back without its terminator, which stays in place because the length
        // does not change while the form runs.
        if (f.type == kFieldList && f.extra && !d.extra_save[i].empty()) {
            std::memcpy(f.extra, d.extra_save[i].data(), d.extra_save[i].size());
            // The position is derived from the digit, so it has to be worked out again once the
            // old digit is back.
            set_list_from_index(f);
        }
        if (!f.value || d.save[i].empty()) continue;
        std::memcpy(f.value, d.save[i].data(), d.save[i].size());
    }
}

void complete_fields(Dialog& d) {
    for (int i = 0; i < d.count; ++i) {
        FieldRecord& f = d.fields[i];
        if (f.type == kFieldAction || f.type == kFieldList) {
            const char* v = f.value ? f.value : "";
            // A zero length or width asks for it to be measured. A list's length is that of its
            // first choice, up to the '|'; without that separator there is no way to tell, hence
            // the fatal error. A length given by the caller needs no such search.
            if (f.length == 0) {
                if (f.type == kFieldAction) {
                    f.length = static_cast<uint8_t>(std::strlen(v));
                } else {
                    const char* bar = std::strchr(v, '|');
                    if (!bar) fatal_error(157);
                    f.length = static_cast<uint8_t>(bar - v);
                }
            }
            if (f.width == 0) {
                int w = 0;
                // Tildes mark characters and take no room on the screen: "Sa~ve" has length 5 but
                // width 4.
                for (int k = 0; k < f.length && v[k]; ++k) w += v[k] != '~';
                f.width = static_cast<uint8_t>(w);
            }
            if (f.type == kFieldList) {
                const char* digit = list_index_digit(f);
                const int index = digit && *digit >= '0' && *digit <= '9' ? *digit - '0' : 0;
                f.position = static_cast<uint8_t>(index * (f.length + 1));
            }
        }
    }
}

int list_choices(const FieldRecord& f) {
    const size_t n = f.value ? std::strlen(f.value) : 0;
    // The last choice has no separator behind it, so one is added to the count: "Low |Mid |High"
    // has 14 characters, and 15 / 5 gives 3 choices.
    return static_cast<int>((n + 1) / (f.length + 1u));
}

void advance_list(Dialog& d, int i) {
    FieldRecord& f = d.fields[i];
    const int choices = std::max(1, list_choices(f));
    int index = f.position / (f.length + 1) + 1;
    // Wraps to the first choice after the last one. The index also stops at 9, since it is stored
    // as a single digit.
    if (index >= choices || index > 9) index = 0;
    f.position = static_cast<uint8_t>(index * (f.length + 1));
    // The digit in the caller's index text is how the choice gets back to the caller; the position
    // alone serves the drawing.
    if (char* digit = list_index_digit(f)) *digit = static_cast<char>('0' + index);
    txcursor(d.frame, 0, kColText);
    draw_field_line(d, i);
}

const FieldPos& current_pos(const Dialog& d) {
    static const FieldPos none;
    if (d.field < 0 || d.field >= d.count || d.options[d.field].empty()) return none;
    const auto& opts = d.options[d.field];
    // An option beyond the list falls back to the last position, so the reference stays within the
    // vector. It holds until the options are laid out again.
    return opts[std::min<size_t>(d.option, opts.size() - 1)];
}

void show_cursor(Dialog& d) {
    const FieldPos& p = current_pos(d);
    // Row 0 stands for a field with no place on the form: the bar is taken off and the cursor
    // stays where it was.
    if (p.row == 0) {
        _txcursor(0, 0);
        return;
    }
    const FieldRecord& f = d.fields[d.field];
    // The default, a bar of length 0 at the field's own column, is what input fields get; the
    // other types mark their text.
    int column = p.column, length = 0;
    switch (f.type) {
        case kFieldChoice:
            if (f.single == 1) {
                column = p.column - 2;
                length = option_text_width(f);
            } else {
                column = p.column + 2;
                length = option_text_width(f);
            }
            break;
        case kFieldCheck:
            column = p.column + 2;
            length = f.length;
            break;
        case kFieldAction:
        case kFieldList:
            // The bar takes in one cell on either side of the text: a field at column 10 with
            // width 4 gets 6 cells from column 9.
            column = p.column - 1;
            length = f.width + 2;
            break;
        default:
            break;
    }
    // txcursor starts the bar at the frame cursor, so the cursor has to be placed first.
    locate(d.frame, p.row, std::max(1, column));
    txcursor(d.frame, length, kColText);
}

// Draws a field's line again after its value changed. The cursor bar goes first, so that it
// does not put back the cells of the old value and is drawn anew over the new ones.
void redraw_changed(Dialog& d, int field) {
    txcursor(d.frame, 0, kColText);
    draw_field_line(d, field);
}

void choose(Dialog& d, int field, int option) {
    FieldRecord& f = d.fields[field];
    // The value is a character counted from '1': option 0 is stored as '1', and option 9 as ':',
    // the character after '9'.
    if (f.value) f.value[0] = static_cast<char>('1' + option);
    redraw_changed(d, field);
}

void toggle(Dialog& d, int field, bool set_only) {
    FieldRecord& f = d.fields[field];
    if (!f.value) return;
    // With `set_only` the mark is set whatever it was; otherwise 'X' becomes a blank and anything
    // else becomes 'X'.
    f.value[0] = set_only || f.value[0] != 'X' ? 'X' : ' ';
    redraw_changed(d, field);
}

void go_to(Dialog& d, const FieldPos& p) {
    d.field = p.field;
    d.option = p.option;
}

std::vector<FieldPos> all_positions(const Dialog& d) {
    std::vector<FieldPos> all;
    for (const auto& v : d.options) all.insert(all.end(), v.begin(), v.end());
    return all;
}

// Orders positions row by row, for movement along the lines; column_less below goes column by
// column, for movement up and down.
bool reading_less(const FieldPos& a, const FieldPos& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
}
bool column_less(const FieldPos& a, const FieldPos& b) {
    return a.column != b.column ? a.column < b.column : a.row < b.row;
}

// Navigation keys; returns false when the key is not one, or (menu forms) when nothing lies
// that way and the dialog should end with the key.
enum class Nav { kNone, kMoved, kEnd };

Nav navigate(Dialog& d, int code) {
    const std::vector<FieldPos> all = all_positions(d);
    // A form without positions still swallows the codes 1401 to 1408, so they neither end it nor
    // ring the bell.
    if (all.empty()) return code >= 1401 && code <= 1408 ? Nav::kMoved : Nav::kNone;
    FieldPos cur = current_pos(d);
    // With a button highlighted, movement starts from the button and not from the field last
    // visited.
    if (d.button >= 0 && d.buttons[d.button].present) {
        cur.row = d.buttons[d.button].row;
        cur.column = d.buttons[d.button].column + 1;
    }
    // Returns the smallest or, with `want_max`, the largest position in the given order among
    // those that pass the test, or null if none does. The pointer leads into `all`, so it is good
    // until navigate returns.
    auto pick = [&](auto pred, auto less, bool want_max) -> const FieldPos* {
        const FieldPos* best = nullptr;
        for (const FieldPos& p : all) {
            if (!pred(p)) continue;
            if (!best || (want_max ? less(*best, p) : less(p, *best))) best = &p;
        }
        return best;
    };
    auto any = [](const FieldPos&) { return true; };
    const FieldPos* to = nullptr;
    switch (code) {
        case kKeyTab:
        case kKeyShiftTab: {
            if (d.count == 0) return Nav::kMoved;
            // Adding the count before the subtraction keeps the remainder from going negative:
            // from field 0 of 5, back-tab gives 4.
            const int next =
                code == kKeyTab ? (d.field + 1) % d.count : (d.field + d.count - 1) % d.count;
            int f = next;
            // Skips fields without positions; the guard ends the search after one round when no
            // field has any.
            for (int guard = 0; guard < d.count && d.options[f].empty(); ++guard) {
                f = code == kKeyTab ? (f + 1) % d.count : (f + d.count - 1) % d.count;
            }
            d.field = f;
            // Tab enters a field at its first option and back-tab at its last. The index is then
            // exchanged for the option number stored there.
            d.option = code == kKeyTab ? 0 : static_cast<int>(d.options[f].size()) - 1;
            if (d.option < 0) d.option = 0;
            d.option = d.options[f].empty() ? 0 : d.options[f][d.option].option;
            return Nav::kMoved;
        }
        case kKeyLeft:
            // Takes the nearest position to the left in the row, then the last one in the rows
            // above, then the last of the form, so the movement wraps. A menu form ends instead at
            // the row's edge, which lets the caller act on the key. Right is the mirror image.
            to = pick([&](const FieldPos& p) { return p.row == cur.row && p.column < cur.column; },
                      reading_less, true);
            if (!to && d.menu) return Nav::kEnd;
            if (!to)
                to = pick([&](const FieldPos& p) { return p.row < cur.row; }, reading_less, true);
            if (!to) to = pick(any, reading_less, true);
            break;
        case kKeyRight:
            to = pick([&](const FieldPos& p) { return p.row == cur.row && p.column > cur.column; },
                      reading_less, false);
            if (!to && d.menu) return Nav::kEnd;
            if (!to)
                to = pick([&](const FieldPos& p) { return p.row > cur.row; }, reading_less, false);
            if (!to) to = pick(any, reading_less, false);
            break;
        case kKeyUp:
            // Stays in the exact column if it can; failing that, it goes to the bottom of the
            // nearest column further left, and from the leftmost column to the last position of
            // all. Menu forms wrap here too. Down is the mirror image.
            to = pick([&](const FieldPos& p) { return p.column == cur.column && p.row < cur.row; },
                      column_less, true);
            if (!to)
                to = pick([&](const FieldPos& p) { return p.column < cur.column; }, column_less,
                          true);
            if (!to) to = pick(any, column_less, true);
            break;
        case kKeyDown:
            to = pick([&](const FieldPos& p) { return p.column == cur.column && p.row > cur.row; },
                      column_less, false);
            if (!to)
                to = pick([&](const FieldPos& p) { return p.column > cur.column; }, column_less,
                          false);
            if (!to) to = pick(any, column_less, false);
            break;
        case kKeyHome:
        case kKeyEnd: {
            const bool end = code == kKeyEnd;
            const auto& group = d.options[d.field];
            // Inside a group of several options the keys stay in the group; elsewhere they go to
            // the ends of the row.
            if (d.button < 0 && d.fields[d.field].type == kFieldChoice && group.size() > 1) {
                to = end ? &group.back() : &group.front();  // the group's first or last option
                break;
            }
            to = pick([&](const FieldPos& p) { return p.row == cur.row; }, reading_less, end);
            break;
        }
        case 1507:
            to = pick(any, reading_less, false);
            break;
        case 1501:
            to = pick(any, reading_less, true);
            break;
        default:
            return Nav::kNone;
    }
    // Home or End from a button may find no position in that row; nothing moves then, but the key
    // still counts as handled.
    if (to) go_to(d, *to);
    return Nav::kMoved;
}

// True when `code`, which ended the input in the current field, goes somewhere else: not a
// cancel, help, a bare mouse event or a click on the field itself.
bool leaves_field(const Dialog& d, int code) {
    if (code == kKeyEsc || code == kKeyF12 || code == kKeyTimeout || code == kKeyF1 ||
        code == kKeyAltDown || code == kKeyAltUp || code == 1005 || (code >= 990 && code <= 999))
        return false;
    // Field codes carry field and option in one number: kDlgField + 23 is option 3 of field 2.
    if (code >= kDlgField && code < kDlgButton) return (code - kDlgField) / 10 != d.field;
    return true;
}

// Moves the dialog's cursor where `code` leads (a field click, a hot letter, a navigation
// key) without acting on the field there; a button's code becomes the button's key.
void go_where_left(Dialog& d, int code) {
    FormRecord& form = *d.form;
    if (code >= kDlgField && code < kDlgButton) {
        const int field = (code - kDlgField) / 10;
        if (field < d.count) {
            d.field = field;
            d.option = (code - kDlgField) % 10;
        }
        return;
    }
    if (code >= kDlgButton && code <= kDlgButton + 6) {
        // Just translates the code for the caller; the form is being left, so no button is
        // highlighted.
        form.left_by = kButtonKey[code - kDlgButton];
        return;
    }
    if ((parameter & kParHotLetters) &&
        ((code > 0 && code < 512) || (code >= 1201 && code <= 1230) ||
         (code >= 1301 && code <= 1310))) {
        const int slot = hot_slot_of_code(code);
        // Slots from 40 up have no entry in the table, and a target of 0 means that no field has
        // that letter.
        const int target = slot < 40 ? d.hot[slot] : 0;
        if (target != 0) {
            d.field = (target - kDlgField) / 10;
            d.option = (target - kDlgField) % 10;
        }
        return;
    }
    // The result is not needed: the form ends whether or not the key moved anything, and the
    // caller finds the key in `left_by`.
    navigate(d, code);
}

// True when `code` is the Alt hot key of a title of the frame's menu bar (menu forms).
bool menu_bar_alt_key(const MenuTitle* menu, int code) {
    if (!menu) return false;
    for (const MenuTitle* t = menu; t->title; ++t) {
        if (menu_hot_code(t->title) == code) return true;
    }
    return false;
}

// Runs the form until something ends it and returns the code that did. Each round shows the
// cursor, gets one code from the field editor or wait_key, and offers it in turn to the current
// field, the hot letters, the buttons, the field clicks and the navigation; what is left ends the
// form, is ignored or rings the bell. The order matters, since an earlier stage takes a code away
// from the later ones. Before each return `form.current` is set to the field.
int run(Dialog& d) {
    FormRecord& form = *d.form;
    const int mode = (form.flags & kFormPlainWait) ? kKeyWaitPlain : kKeyWaitMenu;
    const MenuTitle* bar = menu_of_dialog();
    bool first_key = true;
    for (;;) {
        show_cursor(d);
        int code = 0;
        MouseRegion rec;
        bool from_mouse = false;
        FieldRecord* cf = d.field < d.count ? &d.fields[d.field] : nullptr;
        if (cf && is_input(*cf) && d.button < 0 && !d.options[d.field].empty()) {
            txcursor(d.frame, 0, kColText);
            // The form's restrictions are lent to the field for this one edit; the caller's own
            // flags come back right after it, so they do not pile up from round to round.
            const uint16_t saved = cf->flags;
            cf->flags |= kFlCommands;
            if (form.flags & kFormPlainWait) cf->flags |= kFlPlainWait;
            if (form.flags & kFormNoCtrl) cf->flags |= kFlNoCtrl;
            if (form.flags & kFormNoFKeys) cf->flags |= kFlNoFKeys;
            if (form.flags & kFormNoEsc) cf->flags |= kFlNoEsc;
            const std::string before = cf->followed && cf->value ? cf->value : "";
            code = edit_field(cf);
            cf->flags = saved;
            draw_field_line(d, d.field);
            from_mouse = code >= 990 && code <= 998;
            // A followed field whose text changed ends the form as soon as the input goes
            // elsewhere, so that the caller can react to the new value. The cursor has moved on by
            // then, and `form.current` names the field to resume in. With the value unchanged, the
            // code takes the normal path below.
            if (cf->followed && cf->value && before != cf->value && leaves_field(d, code)) {
                form.left_by = code;
                go_where_left(d, code);
                form.current = static_cast<uint8_t>(d.field);
                return kDlgLeft;
            }
        } else {
            code = wait_key(mode, &rec);
            from_mouse = rec.code != 0 || rec.row == 0xFF;
            // A release outside a menu form stays a release: it closes the form.
            if (rec.code != 0 && mouse_frame != d.frame && !(rec.type & kRegionCovered) &&
                !(d.menu && code == kKeyMouseRelease)) {
                code = kKeyOtherFrame;
            }
            if (d.button < 0 && cf && !d.options[d.field].empty()) {
                bool consumed = false;
                switch (cf->type) {
                    case kFieldChoice:
                        // A group with `single` equal to 1 is answered by one choice: the option
                        // is stored and the code becomes Enter, which ends the form further down.
                        // In other groups the key is used up and the form goes on.
                        if (code == ' ' || code == '/' || code == kKeyMouseUp ||
                            (cf->single == 1 && code == kKeyEnter)) {
                            choose(d, d.field, d.option);
                            if (cf->single == 1)
                                code = kKeyEnter;
                            else
                                consumed = true;
                        } else if (numbered() && code >= '0' && code <= ':') {
                            // '1' to '9' stand for options 0 to 8, and both '0' and ':' for option
                            // 9. A number without a position in this group changes nothing here
                            // and goes on to the next stage.
                            const int option = code == '0' || code == ':' ? 9 : code - '1';
                            for (const FieldPos& p : d.options[d.field]) {
                                if (p.option == option) {
                                    d.option = option;
                                    choose(d, d.field, option);
                                    consumed = cf->single != 1;
                                    if (cf->single == 1) code = kKeyEnter;
                                }
                            }
                        }
                        break;
                    case kFieldCheck:
                        if (code == ' ' || code == '/' || code == kKeyMouseUp) {
                            // '/' sets the mark and leaves it set when repeated; blank and mouse
                            // release switch it.
                            toggle(d, d.field, code == '/');
                            consumed = true;
                        }
                        break;
                    case kFieldAction:
                        if (code == kKeyEnter || code == ' ' || code == kKeyMouseUp) {
                            form.current = static_cast<uint8_t>(d.field);
                            // The number in the field's extra text is the form's result, 0 if
                            // there is none.
                            return cf->extra ? std::atoi(cf->extra) : 0;
                        }
                        break;
                    case kFieldList:
                        if (code == ' ' || code == kKeyMouseUp) {
                            advance_list(d, d.field);
                            consumed = true;
                        }
                        break;
                    default:
                        break;
                }
                if (consumed) {
                    first_key = false;
                    continue;
                }
                // Ends here, ahead of the general Enter handling, so button 0 is not drawn as
                // pressed.
                if (code == kKeyEnter && cf->type == kFieldChoice && cf->single == 1) {
                    form.current = static_cast<uint8_t>(d.field);
                    return kKeyEnter;
                }
            }
        }
        // Hot letters.
        if ((parameter & kParHotLetters) && d.button < 0 &&
            ((code > 0 && code < 512) || (code >= 1201 && code <= 1230) ||
             (code >= 1301 && code <= 1310))) {
            const int slot = hot_slot_of_code(code);
            const int target = slot < 40 ? d.hot[slot] : 0;
            // In a menu form a letter of its own wins over the menu bar; an Alt key that belongs
            // to a bar title ends the form and is handed to the caller.
            if (target == 0 && d.menu && menu_bar_alt_key(bar, code)) {
                form.current = static_cast<uint8_t>(d.field);
                return code;
            }
            // With hot letters on, a character without a target stops here with the bell and does
            // not reach the key handling below.
            if (target == 0) {
                sound_bell();
                first_key = false;
                continue;
            }
            const int field = (target - kDlgField) / 10, option = (target - kDlgField) % 10;
            d.field = field;
            d.option = option;
            FieldRecord& f = d.fields[field];
            // Choice, check and list fields are acted on at once; for input and action fields the
            // letter just moves the cursor there.
            if (f.type == kFieldChoice) {
                choose(d, field, option);
                if (f.single == 1) {
                    form.current = static_cast<uint8_t>(field);
                    return kKeyEnter;
                }
            } else if (f.type == kFieldCheck) {
                toggle(d, field, false);
            } else if (f.type == kFieldList) {
                advance_list(d, field);
            }
            first_key = false;
            continue;
        }
        // A release while a button is highlighted is that button's key.
        if (code == kKeyMouseUp && d.button >= 0) code = kButtonKey[d.button];
        // Any code but the button's own takes the highlight off. This includes the key that a
        // release was just turned into, which then goes on to be handled like the same key typed.
        if (d.button >= 0 && code != kDlgButton + d.button) {
            draw_button(d, d.button, false);
            d.button = -1;
        }
        // The flag is cleared for the next round, but the Alt handling below still has to know
        // whether this was the first code.
        const bool was_first = first_key;
        first_key = false;
        if (code >= kDlgButton && code <= kDlgButton + 6) {
            d.button = code - kDlgButton;
            // Pressing a button just highlights it. The action comes with the release, so the
            // mouse can still be moved off it.
            draw_button(d, d.button, true);
            txcursor(d.frame, 0, kColText);
            continue;
        }
        // The click only moves the cursor; a release that follows is then handled by the field in
        // the next round. Field numbers outside the form are ignored.
        if (code >= kDlgField && code < kDlgButton) {
            const int field = (code - kDlgField) / 10, option = (code - kDlgField) % 10;
            if (field < d.count) {
                d.field = field;
                d.option = option;
            }
            continue;
        }
        const Nav nav = navigate(d, code);
        if (nav == Nav::kMoved) continue;
        if (nav == Nav::kEnd) {
            form.current = static_cast<uint8_t>(d.field);
            return code;
        }
        switch (code) {
            case kKeyCloseBox:
                form.current = static_cast<uint8_t>(d.field);
                return code;
            case kKeyMouseRelease:
                // Letting go of the mouse outside a menu form's frame ends it; other releases that
                // get this far are ignored.
                if (d.menu && mouse_frame != d.frame) {
                    form.current = static_cast<uint8_t>(d.field);
                    return code;
                }
                continue;
            case 994:
            case 996:
            case 998:
            case kKeyAltDown:
                continue;
            // Undoes the changes without leaving the form: the saved values return, the whole form
            // is drawn again, and the cursor goes to the first field that has a position.
            case 1005:
                restore_values(d);
                draw_lines(d, -1);
                d.field = 0;
                d.option = 0;
                while (d.field < d.count - 1 && d.options[d.field].empty()) ++d.field;
                continue;
            default:
                break;
        }
        if (code == kKeyAltUp && was_first) continue;  // the Alt that opened a menu
        if (code == kKeyF10 || code == kKeyAltUp) {
            // In a menu form these keys close the menu when they come from the keyboard, and are
            // ignored when the last input came from the mouse. Outside a menu, F10 goes on to the
            // function key test below.
            if (d.menu && !from_mouse) {
                form.current = static_cast<uint8_t>(d.field);
                return code;
            }
            if (code == kKeyAltUp) {
                if (!was_first && !d.menu) sound_bell();
                continue;
            }
            if (d.menu) continue;
        }
        if ((code == kKeyOtherFrame || code == kKeyAltTab)) {
            // A form that keeps to its own frame ignores attempts to leave it; others hand the
            // code to the caller, with the values left as entered.
            if (form.flags & kFormOwnFrame) continue;
            form.current = static_cast<uint8_t>(d.field);
            return code;
        }
        // F12 cancels like Esc in a form that does not take function keys.
        const bool escape = code == kKeyEsc || (code == kKeyF12 && (form.flags & kFormNoFKeys));
        if (escape) {
            if (form.flags & kFormNoEsc) {
                sound_bell();
                continue;
            }
            draw_button(d, 1, true);
            // Cancelling puts the old values back before returning, so the caller's buffers look
            // as if nothing had been entered. The time-out below does the same, without showing
            // button 1 as pressed and even where Esc is barred.
            restore_values(d);
            form.current = static_cast<uint8_t>(d.field);
            return code;
        }
        if (code == kKeyTimeout) {
            restore_values(d);
            form.current = static_cast<uint8_t>(d.field);
            return code;
        }
        if (code == kKeyEnter) {
            draw_button(d, 0, true);
            form.current = static_cast<uint8_t>(d.field);
            return code;
        }
        // Decides by code range whether a key ends the form; each of the form's flags switches one
        // family off. Later tests override earlier ones, so the paging flag has the last word on
        // its four codes. The range 2000 to 2999 ends the form whatever the flags say.
        bool ends = false;
        if (code >= kKeyCtrlA && code <= 1126) ends = !(form.flags & kFormNoCtrl);
        if (code >= 1002 && code <= 1072 && code != 1005 && code != kKeyF10) {
            ends = !(form.flags & kFormNoFKeys);
        }
        if (code == kKeyF10 && !d.menu) ends = !(form.flags & kFormNoFKeys);
        if (code == kKeyPgDn || code == kKeyPgUp || code == 1503 || code == 1509) {
            ends = !(form.flags & kFormNoPaging);
        }
        if (code >= 2000 && code < 3000) ends = true;
        if (d.menu && ((code >= kKeyMenuTitle && code <= 5354) || menu_bar_alt_key(bar, code))) {
            ends = true;
        }
        if (ends) {
            form.current = static_cast<uint8_t>(d.field);
            return code;
        }
        // Reached when F1 did not already end the form through the tests above; the form then
        // simply goes on after the help.
        if (code == kKeyF1) {  // the "}" button
            show_help();
            continue;
        }
        sound_bell();
    }
}

void register_frame_regions(int h) {
    // Clears the frame's old regions first, so that running a form repeatedly in one frame does
    // not add them again.
    mousekey(h, kMkRemoveAll, nullptr);
    const FrameDescriptor& fd = frame_descriptors[h];
    MouseRegion whole{1, 1, fd.height, fd.width, 1705, 0x09};
    mousekey(h, kMkRegister, &whole);
    const bool border = fd.flags & kBorderMask;
    // With a border the inner region leaves out one cell on every side: a frame of 10 by 40 gets 8
    // by 38 cells from row 2, column 2. The run loop ignores its code, 998.
    MouseRegion inside{static_cast<uint8_t>(border ? 2 : 1),
                       static_cast<uint8_t>(border ? 2 : 1),
                       static_cast<uint8_t>(border ? fd.height - 2 : fd.height),
                       static_cast<uint8_t>(border ? fd.width - 2 : fd.width),
                       998,
                       0x08};
    mousekey(h, kMkRegister, &inside);
    if (fd.flags & kCloseBox) {
        MouseRegion box{1, 4, 1, 1, 990, 0x08};
        mousekey(h, kMkRegister, &box);
    }
}

}  // namespace

// Returns the highest field number in the form's lines plus one, not the number of markers: a
// single "@a07" gives 8. The caller's field array must be that long, even where numbers are left
// out.
int count_fields(const FormRecord& form) {
    int count = 0;
    for (int i = 0; i < form.line_count; ++i) {
        const char* s = form.lines[i];
        if (!s || std::strcmp(s, "@") == 0) continue;
        for (; *s; ++s) {
            // A tilde takes the next character with it, so "~@" does not start a field.
            if (s[0] == '~' && s[1]) {
                ++s;
                continue;
            }
            if (s[0] != '@') continue;
            const uint8_t h = static_cast<uint8_t>(s[1]);
            const bool hot = (h >= 'a' && h <= 'z') || h == 0x84 || h == 0x94 || h == 0x81 ||
                             h == 0xE1 || h == ' ';
            // The tests run from left to right and stop at the terminator, so a marker cut off at
            // the end of a line is not read past its end.
            if (hot && s[2] >= '0' && s[2] <= '9' && s[3] >= '0' && s[3] <= '9') {
                count = std::max(count, (s[2] - '0') * 10 + s[3] - '0' + 1);
                s += 3;
            }
        }
    }
    return count;
}

// Mode 0 opens a frame and runs the form in it, mode 1 runs it in the current frame, and mode 2
// closes the frame and returns 0. The high byte of `mode` is ignored. The frame stays open after a
// run, so the caller can run the form again with mode 1 and has to close it. The result is -1 when
// the frame cannot be opened, otherwise the code from run.
int run_dialog_form(int mode, FrameDescriptor* descriptor, FormRecord* form, FieldRecord* fields) {
    frame_init();
    switch (mode & 0xFF) {
        case 0:
            if (_frame(kOpOpen, descriptor, 0) < 0) return -1;
            break;
        case 1:
            register_frame_regions(frame_handle);
            break;
        case 2:
            _frame(kOpClose, nullptr, 0);
            return 0;
        default:
            fatal_error(155);
            return 0;
    }
    Dialog d;
    d.frame = frame_handle;
    d.form = form;
    d.fields = fields;
    d.menu = form->flags & kFormMenu;
    d.count = count_fields(*form);
    // The form resumes at the field it was left in; a number that no longer fits starts it at
    // field 0.
    d.field = form->current < d.count ? form->current : 0;
    // Taken before anything can alter a value, since a cancel goes back to this state.
    save_values(d);
    for (int i = 0; i < d.count; ++i) {
        FieldRecord& f = fields[i];
        // Menu forms may hold choice and check fields and nothing else.
        if (d.menu && f.type != kFieldChoice && f.type != kFieldCheck) fatal_error(156);
        if (f.type == kFieldChoice) f.position = 0;
    }
    // Must come before the layout and drawing, so that they find lengths, widths and list
    // positions filled in.
    complete_fields(d);
    layout_dialog(d);  // also sets each choice group's option count
    if (d.count > 0 && d.options[d.field].empty()) {
        for (int i = 0; i < d.count; ++i) {
            if (!d.options[i].empty()) {
                d.field = i;
                break;
            }
        }
    }
    if (d.count > 0 && !d.options[d.field].empty() && fields[d.field].type == kFieldChoice &&
        fields[d.field].value) {
        // Starts on the option already chosen: a value of '3' gives option 2. If the value names
        // no option of the group, the first one laid out is used.
        const int chosen = fields[d.field].value[0] - '1';
        for (const FieldPos& p : d.options[d.field]) {
            if (p.option == chosen) d.option = chosen;
        }
        if (d.option == 0) d.option = d.options[d.field][0].option;
    }
    // In a frame that is already open the caller may keep the old picture; a newly opened one has
    // none, so it is drawn regardless.
    if (!((mode & 0xFF) == 1 && (form->flags & kFormNoRedraw))) draw_lines(d, -1);
    const int result = run(d);
    form->current = static_cast<uint8_t>(d.field < d.count ? d.field : 0);
    // Takes the bar off, so that the frame is left with the plain field colours.
    txcursor(d.frame, 0, kColText);
    return result;
}

}  // namespace tui
