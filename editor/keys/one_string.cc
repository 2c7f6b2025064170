// The Modify Key dialog: one existing level of a key, opened from the screen listing.
#include <cstdio>
#include <string>

#include "core/image_layout.h"
#include "core/key_table.h"
#include "core/settings.h"
#include "editor/keys/key_dialog.h"
#include "editor/keys/key_editor.h"
#include "editor/keys/level_form.h"
#include "editor/keys/level_store.h"
#include "editor/picture/picture.h"
#include "editor/screen/dialog_form.h"
#include "editor/screen/size_display.h"
#include "editor/undo.h"
#include "tui/dialog_engine.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "tui/menu_text.h"

using namespace core;

using namespace tui;

namespace editor {

namespace {

// Runs the dialog that edits one stored level of a key. The level's record fills a form whose
// seven fields, the assignment text and six ticks, are laid over one of two sets of template
// lines. The form is shown again until it is cancelled or its content passes the checks, and the
// result is then stored under the level's old mask and value. A change that was stored is followed
// by the size check and an undo entry.
const char* const kExpertLines[] = {
    " Ass~ignment: @i00",
    "@",
    "     @l01 Keyc~lick                 @m05 ~MakeBreak",
    "     @r02 Auto~repeat               @t06 Res~tore",
    "     @p03 ~Protected",
    "     @w04 Slo~w output",
    "@",
    "      @Enter=Store)           @Esc=Cancel]             @F1=Help}",
};
// Must have as many lines as the expert layout, because kLineCount is taken from that one and
// serves both.
const char* const kSimpleLines[] = {
    " Ass~ignment: @i00",
    "@",
    "     @l01 Keyc~lick",
    "     @r02 Auto~repeat",
    "     @p03 ~Protected",
    "     @w04 Slo~w output",
    "@",
    "      @Enter=Store)           @Esc=Cancel]             @F1=Help}",
};
constexpr int kLineCount = sizeof kExpertLines / sizeof kExpertLines[0];
// In field order 01 to 06, the label length plus one: "Keyclick" has 8 letters and gets 9,
// "Restore" has 7 and gets 8.
constexpr uint8_t kTickLengths[kTickCount] = {9, 11, 10, 12, 10, 8};

// Level bits named in the title, in title order.
struct TitleBit {
    uint8_t bit;
    const char* name;
};
constexpr TitleBit kTitleBits[] = {{0x01, "LED"}, {0x02, "Shift"}, {0x04, "Ctrl"}, {0x08, "Alt"},
                                   {0x10, "SL"},  {0x20, "NL"},    {0x40, "CL"}};

// A mask bit that is clear leaves its modifier out of the title; a set one shows the value bit as
// plus or minus. Mask 0x0E with value 0x02 adds "+Shift-Ctrl-Alt".
std::string level_title(int key, const LevelRecord& r) {
    std::string t = " Level: ";
    if (r.mask & image::kLevelBreak) {
        if (r.value & image::kLevelBreak) t += "Break of ";
    } else {
        t += "Make/Break of ";
    }
    t += number_to_key_pos(image::kKeyCodeBase + key);
    for (const TitleBit& b : kTitleBits) {
        if (!(r.mask & b.bit)) continue;
        t += (r.value & b.bit) ? '+' : '-';
        t += b.name;
    }
    return t + ' ';
}

}  // namespace

int edit_one_string(int key, int level) {
    if (key < 0 || key >= image::kKeyCount) return kKeyEsc;
    LevelRecord* record = level_at(key_assignments[key], level);
    if (!record) return kKeyEsc;
    // A record can ask for the expert layout even when the setting is off.
    const bool expert = expert_mode || check_expert_mode(record);
    LevelForm form;
    form_from_record(form, *record);
    FieldRecord fields[1 + kTickCount];
    const uint8_t type = assignment_field_type(content_mode(record->attributes));
    fields[0] = {form.assignment,
                 nullptr,
                 0,
                 0,
                 type,
                 kAssignmentLength,
                 56,
                 0,
                 static_cast<uint16_t>(type == kFieldHex ? kFlUpper : 0),
                 0};
    for (int i = 0; i < kTickCount; ++i) {
        fields[1 + i] = {form.ticks[i].data(), nullptr, 0, 0, kFieldCheck,
                         kTickLengths[i],      0,       0, 0, 0};
    }
    FormRecord fr{expert ? kExpertLines : kSimpleLines, 2, 2, kLineCount, 0x2D, 0x1C, 0};
    const std::string title = level_title(key, *record);
    FrameDescriptor frame;
    set_dialog_frame(frame, fr, 76, title.c_str());
    const char* saved_help = help_reference;
    help_reference = get_help_text(kHelpEditKey);

    int mode = 0;
    int code;
    for (;;) {
        code = run_dialog_form(mode, &frame, &fr, fields);
        // A negative code on the first pass leaves mode at 0, so the closing call after the loop
        // is skipped.
        if (code < 0) break;
        mode = 1;
        if (code != kKeyEnter) break;
        if (!may_store_assignment(form)) continue;
        // The attributes come from all six ticks (the hidden ones keep the record's bits).
        StoredLevel s = record_from_form(form, true, record);
        if (refuse_level(s)) continue;
        // Keep the record's own level whatever the selectors say.
        s.mask = record->mask;
        s.value = record->value;
        // The level's mask and value are held twice, in s and in its record when there is one, and
        // both copies have to agree.
        if (s.record) {
            s.record->mask = record->mask;
            s.record->value = record->value;
        }
        // Storing an unchanged level adds no undo step.
        if (store_level(key, std::move(s), level).changed) {
            check_ktb_size(1);
            undo_record("Modify key", true);
        }
        break;
    }
    if (mode == 1) run_dialog_form(2, nullptr, nullptr, nullptr);
    help_reference = saved_help;
    return code;
}

}  // namespace editor
