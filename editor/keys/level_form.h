// The values of the key dialogs and their translation from and into level records: the
// assignment text in the three input modes, the attribute ticks, the three-state level
// selectors of the expert form and the level radio of the simple form.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/image_layout.h"
#include "core/key_table.h"
#include "tui/field.h"

namespace editor {

// How a content is typed and shown (`input_mode`).
enum InputMode : int { kModeNames = 0, kModeHex = 1, kModeChars = 2 };

// The longest content text the dialogs edit.
inline constexpr int kAssignmentLength = 240;

// The mode a level with `attributes` is shown and stored in: characters whenever attribute 0x40
// is set, else `input_mode`.
int content_mode(uint8_t attributes);
// Input field type of the assignment in `mode`.
uint8_t assignment_field_type(int mode);

// The text of `content` in `mode` for a level (mask, value).
std::string content_text(std::span<const uint8_t> content, int mode, uint8_t mask, uint8_t value);

// A field text turned into content.
struct ConvertedText {
    std::vector<uint8_t> bytes;  // at most 240 unless `too_long`
    bool too_long = false;       // the text gives more than a key can hold
};
ConvertedText text_content(std::string_view text, int mode, uint8_t modifiers, bool make_only);

// Attribute ticks in dialog order: Keyclick, Autorepeat, Protected, Slow output, MakeBreak,
// Restore (ticked when 0x10 is clear).
inline constexpr int kTickCount = 6;
inline constexpr int kTickMakeBreak = 4;
inline constexpr int kTickRestore = 5;
inline constexpr std::array<uint8_t, kTickCount> kTickBits = {
    image::kAttrKeyclick,   image::kAttrAutorepeat, image::kAttrProtected,
    image::kAttrSlowOutput, image::kAttrMakeBreak,  image::kAttrNoRestore};

// The eight level selectors of the expert form in field order: Shift, Ctrl, Alt, Scroll,
// NumLock, CapsLock, KeyLed, Key.
inline constexpr int kSelectorCount = 8;
struct SelectorDef {
    uint8_t bit;
    const char* choices;  // three choices of ten characters, "|" between them
};
extern const std::array<SelectorDef, kSelectorCount> kSelectors;
// Selector positions.
inline constexpr int kSelClear = 0;   // mask bit set, value bit clear
inline constexpr int kSelIgnore = 1;  // mask bit clear
inline constexpr int kSelSet = 2;     // mask and value bit set

// Levels of the simple form's radio "1"-"5": NORMAL, SHIFT, CTRL, ALT, Standard key.
inline constexpr std::array<image::Level, 5> kRadioLevels = {
    image::kLevelNormal, image::kLevelShifted, image::kLevelCtrled, image::kLevelAlted,
    image::kLevelStandard};

// A selector's position (0-2) is the digit before the last character of its index text.
// Sets a three-state selector's position in its index text and moves its cursor there.
void place_selector(tui::FieldRecord& selector, int position);
// Position of a selector from its index text.
int selector_position(const char* index_text);

// The value buffers of a key dialog.
struct LevelForm {
    char assignment[kAssignmentLength + 1] = {};
    char position[4] = "???";
    std::array<std::array<char, 2>, kTickCount> ticks{};
    std::array<std::array<char, 5>, kSelectorCount> selector_index{};  // "29p0", p the position
    char radio[2] = "1";
    std::string shown;  // the assignment as it was put into the dialog, trailing blanks cut
    // The text shown leaves part of the content out: it was cut to the field, or it gives
    // fewer bytes than the content holds.
    bool partial = false;
    // The text shown converts to other bytes than the level holds: the level can only be
    // kept as it is (an assignment left unchanged keeps its bytes), not edited as text; the
    // dialog says so in its level line.
    bool keep_only = false;

    LevelForm();
    void set_selector(int i, int position);
    int selector(int i) const;
    bool tick(int i) const { return ticks[i][0] == 'X'; }
    void set_tick(int i, bool on) { ticks[i][0] = on ? 'X' : ' '; }
    void set_assignment(std::string_view text);
    // The assignment with trailing blanks cut.
    std::string assignment_text() const;
    bool assignment_changed() const { return assignment_text() != shown; }
};

// Fills the dialog from a record: the assignment in its mode, ticks, selectors and radio.
void form_from_record(LevelForm& form, const core::LevelRecord& record);
// Prepares the dialog for a new level from the Defaults menu (`defaults_info`); `expert`
// selects the form whose values are set (the Special level leaves selectors and radio).
void form_for_new_level(LevelForm& form, bool expert);

// The level and attributes the dialog states (attribute 0x40 not included).
struct FormLevel {
    uint8_t mask;
    uint8_t value;
    uint8_t attributes;
};
FormLevel level_from_form(const LevelForm& form, bool expert);

// What a dialog stores: the record its values give, or the removal of its level (an empty
// assignment), or nothing when the text gives more than 240 bytes. `original` is the record the
// dialog was filled from (null for a new level): an unchanged assignment keeps its content and
// character attribute byte for byte, a level without content included.
struct StoredLevel {
    core::Chain record;  // null when the level is removed or nothing is stored
    uint8_t mask = 0;    // the level stated by the dialog
    uint8_t value = 0;
    bool remove = false;         // empty assignment: the level (mask, value) is deleted
    bool too_long = false;       // the text gives more than a key holds: nothing is stored
    bool gives_nothing = false;  // a text that gives no byte: nothing is stored
};
StoredLevel record_from_form(const LevelForm& form, bool expert, const core::LevelRecord* original);

}  // namespace editor
