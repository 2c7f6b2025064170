// The Edit Key dialog and edit_string, which leads to it from the keyboard picture or the
// module dialog.
#include "editor/keys/key_dialog.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/image_layout.h"
#include "core/key_table.h"
#include "core/settings.h"
#include "editor/keys/key_editor.h"
#include "editor/keys/level_form.h"
#include "editor/keys/level_store.h"
#include "editor/keys/modules.h"
#include "editor/picture/picture.h"
#include "editor/screen/dialog_form.h"
#include "editor/screen/field_text.h"
#include "editor/screen/messages.h"
#include "editor/screen/size_display.h"
#include "editor/settings/settings_form.h"
#include "editor/undo.h"
#include "tui/dialog_engine.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "tui/menu_text.h"

using namespace core;

using namespace tui;

namespace editor {

namespace {

// Line 2 changes with the level shown.
char level_line[96];

// Template lines of the expert form.
const char* const kExpertLines[] = {
    " Ass~ignment: @i00",
    "@",
    level_line,
    "@",
    " Key attributes:                    \xB3 Level definition: ",
    "                                    \xB3       @s08          ~Shift",
    "       @l02 Keyc~lick                \xB3       @c09          ~Ctrl",
    "       @r03 Auto~repeat              \xB3       @a10          ~Alt",
    "       @p04 ~Protected               \xB3       @ 11          Scroll",
    "       @w05 Slo~w output             \xB3       @n12          ~NumLock",
    "                                    \xB3       @ 13          CapsLock",
    "       @m06 ~MakeBreak               \xB3       @ 14          KeyLed",
    "       @o07 Rest~ore                 \xB3       @ 15          Key",
    "@",
    "  @Ctrl+PgDn=New level\xAE      @PgDn=Next level<     @PgUp=Previous level>",
    "@",
    "      @Enter=Store)          @Esc=Cancel]             @F1=Help}",
};

// Template lines of the simple form: the same frame, the level radio instead of the selectors.
const char* const kSimpleLines[] = {
    " Ass~ignment: @i00",
    "@",
    level_line,
    "@",
    " Key attributes:                    \xB3 Level selection: ",
    "                                    \xB3",
    "       @l02 Keyc~lick                \xB3   @n06 1. ~Normal level",
    "       @r03 Auto~repeat              \xB3   @s06 2. ~SHIFT level",
    "       @p04 ~Protected               \xB3   @c06 3. ~CTRL level",
    "       @w05 Slo~w output             \xB3   @a06 4. ~ALT level",
    "                                    \xB3   @d06 5. Stan~dard key",
    "                                    \xB3",
    "                                    \xB3",
    "@",
    "  @Ctrl+PgDn=New level\xAE      @PgDn=Next level<     @PgUp=Previous level>",
    "@",
    "      @Enter=Store)          @Esc=Cancel]             @F1=Help}",
};
constexpr int kLineCount = sizeof kExpertLines / sizeof kExpertLines[0];
// Both forms are shown in the one frame, which is laid out from the expert form, so they must have
// the same number of lines.
static_assert(kLineCount == sizeof kSimpleLines / sizeof kSimpleLines[0]);

// The two digits after each @ mark in the templates index these arrays. Expert: 0 assignment, 1
// position, 2 to 7 the ticks, 8 to 15 the selectors. Simple: 0 and 1 the same, 2 to 5 the first
// four ticks, 6 the level choice.
constexpr int kExpertFields = 16;
constexpr int kSimpleFields = 7;
constexpr int kAssignmentWidth = 56;
// Clickable lengths of the ticks (their text and the blank before it).
constexpr uint8_t kTickLengths[kTickCount] = {9, 11, 10, 12, 10, 8};

// The field records of both forms point into the buffers of `form`, so what is typed lands there
// whichever form is shown. A copied or moved object would still point into the old one; it has to
// stay where it was built.
struct KeyDialog {
    LevelForm form;  // kept between uses: the Special level keeps the level last shown
    FieldRecord expert[kExpertFields];
    FieldRecord simple[kSimpleFields];
    FormRecord expert_form{kExpertLines, 2, 2, kLineCount, 0x2D, 0x1C, 0};
    FormRecord simple_form{kSimpleLines, 2, 2, kLineCount, 0x2D, 0x1C, 0};
    FrameDescriptor frame;

    KeyDialog() {
        FieldRecord assignment{form.assignment,   nullptr,          0, 0, kFieldKeyText,
                               kAssignmentLength, kAssignmentWidth, 0, 0, 0};
        // Leaving the position field with another name moves the dialog to that key.
        FieldRecord position{form.position, nullptr, 0, 0, kFieldAny, 3, 3, 0, kFlUpper, 0, true};
        expert[0] = simple[0] = assignment;
        expert[1] = simple[1] = position;
        for (int i = 0; i < kTickCount; ++i) {
            const FieldRecord tick{form.ticks[i].data(), nullptr, 0, 0, kFieldCheck,
                                   kTickLengths[i],      0,       0, 0, 0};
            expert[2 + i] = tick;
            // The simple template has no MakeBreak or Restore tick, and its field 6 is the level
            // choice, so the copying stops before kTickMakeBreak.
            if (i < kTickMakeBreak) simple[2 + i] = tick;
        }
        for (int i = 0; i < kSelectorCount; ++i) {
            expert[8 + i] = {const_cast<char*>(kSelectors[i].choices),
                             form.selector_index[i].data(),
                             0,
                             0,
                             kFieldList,
                             0,
                             0,
                             0,
                             0,
                             0};
        }
        // The five level lines of the simple template all carry number 06 and so share this one
        // field.
        simple[6] = {form.radio, nullptr, 0, 0, kFieldChoice, 16, 5, 0, 0, 0};
        set_dialog_frame(frame, expert_form, 0, "Edit Key");
    }
};

// Built on first use and the same object on each later call, which is what lets the form keep its
// values from one edit_key to the next.
KeyDialog& dialog() {
    static KeyDialog d;
    return d;
}

// Rewrites the template line that both forms point to, so it must run before the form is drawn.
// The head holds the mark of the position field and has to stay in each variant. With two levels,
// place 0 gives "Level 1 of 2" and place 2 "New level of 2"; a key without levels gives "New
// level".
void set_level_line(int place, int count, bool keep_only) {
    constexpr const char* kHead = " ~Keyposition @k01                   \xB3 ";
    if (place < count) {
        // A level whose bytes no text gives is said to be one to keep.
        std::snprintf(level_line, sizeof level_line, "%sLevel %d of %d%s", kHead, place + 1, count,
                      keep_only ? ", keep only" : "");
    } else if (count > 0) {
        std::snprintf(level_line, sizeof level_line, "%sNew level of %d", kHead, count);
    } else {
        std::snprintf(level_line, sizeof level_line, "%sNew level", kHead);
    }
}

}  // namespace

// Asks only if the text shown was partial and has been edited, since storing it would then replace
// content the user never saw. Only an answer of Enter lets the store go on; after any other
// edit_key shows the form again with the typed values.
bool may_store_assignment(const LevelForm& form) {
    if (!form.partial || !form.assignment_changed()) return true;
    return ask_yes_no(
               "The assignment shown was not the whole content of the level.\n"
               "Store the edited assignment (Y/n) ? ") == kKeyEnter;
}

// Shows the reason and returns true when the level must not be stored. If both marks are set, the
// length is the one reported.
bool refuse_level(const StoredLevel& level) {
    if (!level.too_long && !level.gives_nothing) return false;
    show_error(level.too_long ? "The assignment gives more than 240 bytes."
                              : "The assignment gives no key code.");
    return true;
}

// Each pass of the loop loads the level at `place`, runs the form once and acts on the key that
// ended it. Places run from 0 to the number of levels, the last one standing for a new level.
// Storing and paging stay in the loop; the key code that ends the dialog is returned.
int edit_key(int key, int place) {
    KeyDialog& d = dialog();
    LevelForm& form = d.form;
    d.expert_form.current = d.simple_form.current = 0;
    bool open = false;
    bool open_expert = false;
    bool keep_values = false;  // run again with what the user typed (after a refused store)
    bool expert = false;
    const char* saved_help = help_reference;
    const KeepOptionNumbers numbered;  // the level choice of the simple form
    int code = kKeyEsc;
    for (;;) {
        // Read again on each pass, because a store may have changed the chain and the position
        // field may have changed the key. The clamp keeps `place` valid if the chain has become
        // shorter.
        const Chain& chain = key_assignments[key];
        const int count = count_levels(chain);
        place = std::clamp(place, 0, count);
        const LevelRecord* record = level_at(chain, place);
        if (!keep_values) {
            // Chosen for each level: even with expert_mode off, a record that check_expert_mode
            // picks out opens in the expert form, so paging can switch between the two.
            expert = expert_mode || (record && check_expert_mode(record));
            if (record) {
                form_from_record(form, *record);
            } else {
                form_for_new_level(form, expert);
            }
            std::snprintf(form.position, sizeof form.position, "%s",
                          number_to_key_pos(image::kKeyCodeBase + key));
            const uint8_t type =
                assignment_field_type(content_mode(record ? record->attributes : 0));
            // Set in both forms, as either may be the next one shown. Only a hexadecimal field
            // gets the upper-case flag.
            d.expert[0].type = d.simple[0].type = type;
            d.expert[0].flags = d.simple[0].flags = type == kFieldHex ? kFlUpper : 0;
            d.expert[0].position = d.simple[0].position = 0;
            set_level_line(place, count, record && form.keep_only);
        }
        keep_values = false;
        help_reference =
            get_help_text(key >= image::kFirstModuleKey ? kHelpEditModuleString : kHelpEditKey);
        // The engine is called with 0 to open a form, 1 to go on with the open one and 2 to close
        // it. A change of form has to close the old one first, so that the next call opens the
        // other.
        if (open && open_expert != expert) {
            run_dialog_form(2, nullptr, nullptr, nullptr);
            open = false;
        }
        FormRecord& fr = expert ? d.expert_form : d.simple_form;
        FieldRecord* fields = expert ? d.expert : d.simple;
        code = run_dialog_form(open ? 1 : 0, &d.frame, &fr, fields);
        // Leaves before `open` is set, so a form that failed on its first run is not closed below.
        if (code < 0) break;
        open = true;
        open_expert = expert;
        const int named = key_of_name({form.position, sizeof form.position});
        // From here on `code` is the key that left the field, so Enter and the paging keys fall
        // through to their usual handling below.
        if (code == kDlgLeft) {
            // The position field was left with another name: the dialog moves to that key's
            // first level before anything is stored, so that it shows what Enter acts on.
            code = fr.left_by;
            if (named >= 0 && named != key) {
                key = named;
                place = 0;
                continue;
            }
            if (named < 0 && code == kKeyEnter) break;  // names no key: leave without storing
            // The old name is put back, but `named` stays negative, so a paging key moves within
            // the current key.
            if (named < 0) {
                std::snprintf(form.position, sizeof form.position, "%s",
                              number_to_key_pos(image::kKeyCodeBase + key));
            }
            // Any other key merely moved to another field: the form runs again without reloading,
            // or the edits made so far would be lost.
            if (code != kKeyEnter && code != kKeyPgDn && code != kKeyPgUp && code != kKeyCtrlPgDn &&
                code != kKeyCtrlPgUp) {
                keep_values = true;
                continue;
            }
        }
        if (code == kKeyEnter) {
            if (named < 0) break;  // a position that names no key: leave without storing
            if (!may_store_assignment(form)) {
                keep_values = true;
                continue;
            }
            StoredLevel level = record_from_form(form, expert, record);
            if (refuse_level(level)) {
                keep_values = true;
                continue;
            }
            undo_record();  // what the command changed before keeps a step of its own
            // `place` counts levels of the key shown; for another key it means nothing, so the
            // store then starts from place 0.
            const StoreResult r = store_level(named, std::move(level), named == key ? place : 0);
            if (r.changed) {
                check_ktb_size(1);
                undo_record("Edit key", true);
            }
            // Enter does not close the dialog: the next pass reloads the level from the place the
            // store reported, so the user sees what was really stored.
            key = named;
            place = r.place;
            continue;
        }
        const bool paging =
            code == kKeyPgDn || code == kKeyPgUp || code == kKeyCtrlPgDn || code == kKeyCtrlPgUp;
        if (!paging) break;
        // A newly typed name wins over the paging direction: the dialog shows that key's first
        // level. Nothing is stored by paging.
        if (named >= 0 && named != key) {
            key = named;
            place = 0;
        } else if (code == kKeyPgDn) {
            // With two levels PgDn goes from place 0 to 1 to 2, the new level, and stays there;
            // Ctrl+PgDn goes to 2 at once.
            place = std::min(place + 1, count);
        } else if (code == kKeyPgUp) {
            place = std::max(place - 1, 0);
        } else if (code == kKeyCtrlPgDn) {
            place = count;
        } else {
            place = 0;
        }
    }
    if (open) run_dialog_form(2, nullptr, nullptr, nullptr);
    // help_reference is shared by the whole editor, so the caller's text must be back before
    // returning.
    help_reference = saved_help;
    return code;
}

// Returns to the picture or the module dialog after each key edited, until Esc or the close box
// ends it. A negative code is reported as Esc; a code outside the key range just brings the choice
// up again.
int edit_string(int mode) {
    for (;;) {
        const int code = mode == 0 ? get_key_pos() : get_module_pos();
        if (code == kKeyEsc || code == kKeyCloseBox || code < 0) return code < 0 ? kKeyEsc : code;
        const int key = code - image::kKeyCodeBase;
        if (key >= 0 && key < image::kKeyCount) edit_key(key);
    }
}

}  // namespace editor
