// The main frame's menu bar: item tables, the Defaults menu form and the enabling rules.
#include "editor/menu_bar.h"

#include <initializer_list>

#include "core/models.h"
#include "core/settings.h"
#include "tui/field.h"
#include "tui/keys.h"

using namespace core;

using tui::MenuItem;
using tui::MenuTitle;

namespace editor {

namespace {

// Keeps the menu bar as static tables and switches single items on or off as the editor's state
// changes. Callers name an item by its command code; a search through the titles finds the entry
// and its flag is changed in place. The Defaults menu works differently: it is a form whose fields
// point into the defaults array, and only its visible length changes. Because the tables keep
// their state, a reset is needed to return to the starting state, after which the rules and
// enabling calls switch items on again.
constexpr uint8_t kOn = 1, kOff = 0;

// Saving and keytable writing start off, matching what the reset restores.
MenuItem file_items[] = {
    {"~Open ...    F3", kKeyOpen, kOn},
    {"~New           ", kCmdNew, kOn},
    {"~Save        F2", kKeySave, kOff},
    {"Save ~as ...   ", kCmdSaveAs, kOff},
    {"@", 0, kOn},
    {"~Read keytable ", kCmdReadKeytable, kOn},
    {"~Write keytable", kCmdWriteKeytable, kOff},
    {"~Use interface ", kCmdUseInterface, kOn},
    {"@", 0, kOn},
    {"E~xit     Alt+X", kKeyExit, kOn},
};

MenuItem edit_items[] = {
    {"~Keys ...          F4", kKeyKeys, kOn},
    {"~Modules ... Shift+F4", kKeyModules, kOn},
    {"@", 0, kOn},
    {"Hotkey ~0 ...", kCmdHotkey0, kOff},
    {"Hotkey ~1 ...", kCmdHotkey1, kOff},
    {"@", 0, kOn},
    {"~Interface ...", kCmdInterface, kOn},
    {"@", 0, kOn},
    {"~Sound ...", kCmdSound, kOn},
    {"@", 0, kOn},
    {"~Repeat/Delay ...", kCmdRepeatDelay, kOn},
    {"@", 0, kOn},
    {"S~lowOutputSpeed ...", kCmdSlowOutput, kOn},
    {"@", 0, kOn},
    {"~ASCII-Convert-Table ...", kCmdConvertTable, kOn},
};

// The Defaults menu form: the proposed level as a choice group (field 00), then the ticks
// (fields 01-06) of `defaults_info`; the last three lines only in expert mode.
const MenuItem defaults_items[] = {
    {"@n00 1. ~NORMAL level", 0, kOn},
    {"@s00 2. ~SHIFT level", 0, kOn},
    {"@c00 3. ~CTRL level", 0, kOn},
    {"@a00 4. ~ALT level", 0, kOn},
    {"@y00 5. Standard ke~y", 0, kOn},
    {"@e00 6. Sp~ecial level", 0, kOn},
    {"@", 0, kOn},
    {"@k01 ~Keyclick", 0, kOn},
    {"@r02 ~Repeat", 0, kOn},
    {"@p03 ~Protect", 0, kOn},
    {"@w04 Slo~w output", 0, kOn},
    {"@", 0, kOn},
    {"@m05 ~MakeBreak", 0, kOn},
    {"@t06 Res~tore", 0, kOn},
};
// The short form ends after the sixth level, a separator and four ticks, 11 entries; expert mode
// adds a separator and two ticks. The expert lines must therefore stay last, and both numbers must
// follow any change to the table.
constexpr uint8_t kDefaultsShort = 11, kDefaultsExpert = 14;

// The form fields work directly on these elements, so field number and array index must stay the
// same.
char* info(int i) {
    return reinterpret_cast<char*>(&defaults_info[static_cast<size_t>(i)]);
}

// Option and check-box lengths count the blank before their text.
tui::FieldRecord defaults_fields[7] = {
    {info(0), nullptr, 0, 0, tui::kFieldChoice, 17, 6, 0, 0, 0},
    {info(1), nullptr, 0, 0, tui::kFieldCheck, 9, 0, 0, 0, 0},
    {info(2), nullptr, 0, 0, tui::kFieldCheck, 7, 0, 0, 0, 0},
    {info(3), nullptr, 0, 0, tui::kFieldCheck, 8, 0, 0, 0, 0},
    {info(4), nullptr, 0, 0, tui::kFieldCheck, 12, 0, 0, 0, 0},
    {info(5), nullptr, 0, 0, tui::kFieldCheck, 10, 0, 0, 0, 0},
    {info(6), nullptr, 0, 0, tui::kFieldCheck, 8, 0, 0, 0, 0},
};

MenuItem configuration_items[] = {
    {"~Input mode ...", kCmdInputMode, kOn},       {"@", 0, kOn},
    {"Matrix ~size ...", kCmdMatrixSize, kOn},     {"@", 0, kOn},
    {"KEYB ~language ...", kCmdKeybLanguage, kOn}, {"@", 0, kOn},
    {"Save ~Configuration", kCmdSaveConfig, kOn},
};

MenuItem list_items[] = {
    {"~Display   F5", kKeyList, kOn},
    {"~Printer     ", kCmdListPrinter, kOn},
    {"KTS-~File    ", kCmdListFile, kOn},
    {"~SVG picture ", kCmdListPicture, kOn},
};

MenuItem utility_items[] = {
    {"Add ~default key assignment", kCmdAddDefaults, kOff},
    {"@", 0, kOn},
    {"~Protect all keys", kCmdProtectAll, kOn},
    {"~Unprotect all keys", kCmdUnprotectAll, kOn},
    {"@", 0, kOn},
    {"~Copy key", kCmdCopyKey, kOn},
    {"~Swap keys", kCmdSwapKeys, kOn},
};

MenuItem help_items[] = {
    {"~Index", kCmdHelpIndex, kOn},
    {"~Overview", kCmdHelpOverview, kOn},
};

MenuItem system_items[] = {
    {"~Info", kCmdInfo, kOn},
    {"@E~xit", kKeyExit, kOn},
    {"~Cancel", kCmdCloseMenu, kOn},
    {"@~Help", tui::kKeyF1, kOff},
};

// Taking the array by reference keeps its size, so a new item is counted without another edit. The
// result must fit in 8 bits.
template <size_t N>
constexpr uint8_t count(const MenuItem (&)[N]) {
    return static_cast<uint8_t>(N);
}

// Index of the Defaults title in the table below. It must change if a title is put before it, or
// the length would be set on another menu.
constexpr int kDefaultsTitle = 2;
MenuTitle menu[] = {
    {file_items, "~File", count(file_items), nullptr},
    {edit_items, "~Edit", count(edit_items), nullptr},
    {defaults_items, "~Defaults", kDefaultsShort, defaults_fields},
    {configuration_items, "~Configuration", count(configuration_items), nullptr},
    {list_items, "~List", count(list_items), nullptr},
    {utility_items, "~Utilities", count(utility_items), nullptr},
    {help_items, "~Help", count(help_items), nullptr},
    {system_items, nullptr, count(system_items), nullptr},
};

// Returns the first match in title order, so the exit code, which stands in two menus, finds the
// File entry. Titles with fields are skipped: the Defaults items are really const, and writing to
// them through the cast would be undefined. Code 0 belongs to separators and is no use as a search
// key.
MenuItem* find_item(uint16_t code) {
    for (MenuTitle& t : menu) {
        if (t.fields) continue;
        // The items are the mutable tables above.
        auto* items = const_cast<MenuItem*>(t.items);
        for (int i = 0; i < t.count; ++i) {
            if (items[i].code == code) return &items[i];
        }
    }
    return nullptr;
}

// A code that is in no searched menu is ignored.
void set_enabled(uint16_t code, bool on) {
    if (MenuItem* item = find_item(code)) item->enabled = on ? kOn : kOff;
}

}  // namespace

// Hands out the live table, so later changes show through the same pointer.
const MenuTitle* editor_menu() {
    return menu;
}

// Switches off the items that depend on the loaded table or model and hides the expert lines.
// Nothing else here turns saving off again.
void reset_editor_menu() {
    for (uint16_t code : std::initializer_list<uint16_t>{
             kKeySave, kCmdSaveAs, kCmdWriteKeytable, kCmdHotkey0, kCmdHotkey1, kCmdAddDefaults}) {
        set_enabled(code, false);
    }
    menu[kDefaultsTitle].count = kDefaultsShort;
}

// Leaves both Save items as they are, unlike the call below.
void enable_write_keytable() {
    set_enabled(kCmdWriteKeytable, true);
}

void enable_saving() {
    for (uint16_t code : std::initializer_list<uint16_t>{kKeySave, kCmdSaveAs, kCmdWriteKeytable})
        set_enabled(code, true);
}

// Saving is only ever switched on here: with modified false, its items keep their state. The
// hotkey, default-assignment and Defaults length settings are worked out afresh in both
// directions, so this can be repeated after any change of model or mode.
void apply_menu_rules() {
    if (modified) enable_saving();
    // Only the low byte of the matrix size is compared with the model; the high byte has no
    // influence.
    const bool cedar = (matrix_size & 0xFF) == kModelCedar;
    set_enabled(kCmdHotkey0, !cedar);
    set_enabled(kCmdHotkey1, !cedar);
    set_enabled(kCmdAddDefaults, current_model().own_defaults);
    menu[kDefaultsTitle].count = expert_mode ? kDefaultsExpert : kDefaultsShort;
}

// False also for an unknown code, and for the Defaults lines, which the search skips.
bool menu_item_enabled(uint16_t code) {
    const MenuItem* item = find_item(code);
    return item && item->enabled;
}

// Gives 11 or 14, as last set by the reset or the rules.
int defaults_menu_size() {
    return menu[kDefaultsTitle].count;
}

}  // namespace editor
