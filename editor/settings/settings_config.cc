// The Configuration menu's dialogs: input and expert mode, keyboard model, keyboard language
// and lock mode.
#include <array>
#include <string>

#include "core/image_layout.h"
#include "core/models.h"
#include "core/settings.h"
#include "editor/settings/settings_dialogs.h"
#include "editor/settings/settings_form.h"
#include "tui/keys.h"

using namespace core;

namespace editor {

// Shows settings in small option forms and stores them when the form ends with Enter. Each dialog
// copies its settings into local Choice objects, bringing an out-of-range value to a valid option
// first, and hands the form records built on them. Any other ending key leaves the globals alone,
// and the key code goes back to the caller either way.
int edit_input_mode() {
    static constexpr const char* kLines[] = {
        " @s00 1. ~String",         " @c00 2. S~cancode",
        " @a00 3. ~ASCII",          "@",
        " @e01 ~Expert mode",       "@",
        " @Enter=OK) @Esc=Cancel]",
    };
    Choice mode, expert;
    mode.set_index(input_mode <= 2 ? input_mode : 0);
    expert.set_ticked(expert_mode != 0);
    // The order follows the template: the three rows marked 00 share the first record as one
    // choice, and 01 is the tick box.
    tui::FieldRecord fields[] = {choice_field(mode, 12, 3), check_field(expert, 12)};
    // Has to be a named object declared before the run: a temporary would be destroyed at once,
    // before the form is shown.
    const KeepOptionNumbers numbered;
    const int code = run_settings_form("Edit mode", kLines, fields, 4100);
    if (code == tui::kKeyEnter) {
        input_mode = static_cast<uint8_t>(mode.index());
        expert_mode = expert.ticked() ? 1 : 0;
    }
    return code;
}

// Offers one row per entry of kModels and changes only the low byte of matrix_size.
int edit_matrix_size() {
    // "1." to "9." and ":." for the tenth model.
    static const std::array<std::string, kModelCount> kTexts = [] {
        std::array<std::string, kModelCount> t;
        for (int i = 0; i < kModelCount; ++i) {
            t[static_cast<size_t>(i)] = std::string(" @ 00 ") + static_cast<char>('1' + i) + ". " +
                                        std::string(kModels[static_cast<size_t>(i)].name);
        }
        return t;
    }();
    // Holds bare pointers into kTexts, which is static and built on the first call, so they stay
    // valid while the form runs. The two extra rows are the separator and the buttons.
    std::array<const char*, kModelCount + 2> lines;
    for (int i = 0; i < kModelCount; ++i)
        lines[static_cast<size_t>(i)] = kTexts[static_cast<size_t>(i)].c_str();
    lines[kModelCount] = "@";
    lines[kModelCount + 1] = " @Enter=OK) @Esc=Cancel]";
    Choice model;
    // A low byte that names no model preselects index 1. The high byte plays no part in the
    // choice.
    model.set_index((matrix_size & 0xFF) < kModelCount ? (matrix_size & 0xFF) : 1);
    tui::FieldRecord fields[] = {choice_field(model, 11, kModelCount)};
    const KeepOptionNumbers numbered;
    const int code = run_settings_form("Keyboard size", lines, fields, 4200);
    if (code == tui::kKeyEnter) {
        // Keeps the high byte: 0x0203 with index 5 chosen becomes 0x0205.
        matrix_size = static_cast<uint16_t>((matrix_size & 0xFF00) | model.index());
    }
    return code;
}

// Sets the language together with the lock mode, which the user picks only in expert mode.
int edit_keyb_language() {
    static constexpr const char* kLines[] = {
        " @u00 1. ~US",
        " @r00 2. G~R",
        " @f00 3. ~FR",
        " @k00 4. U~K",
        " @g00 5. S~G",
        " @s00 6. ~SF",
        " @i00 7. ~IT",
        " @p00 8. S~P",
        "@",
        " @Enter=OK) @Esc=Cancel]",
    };
    // In expert mode the lock mode stands beside the languages.
    static constexpr const char* kExpertLines[] = {
        " @u00 1. ~US   @l01 1. Caps~lock",
        " @r00 2. G~R   @h01 2. S~hiftlock",
        " @f00 3. ~FR",
        " @k00 4. U~K",
        " @g00 5. S~G",
        " @s00 6. ~SF",
        " @i00 7. ~IT",
        " @p00 8. S~P",
        "@",
        " @Enter=OK) @Esc=Cancel]",
    };
    Choice lang, lock;
    lang.set_index(language < image::kLanguageCount ? language : 0);
    lock.set_index(shift_lock ? 1 : 0);
    // Both records are passed in either mode, though the plain template has no row for the second;
    // its value is then not used.
    tui::FieldRecord fields[] = {choice_field(lang, 6, 8), choice_field(lock, 14, 2)};
    const KeepOptionNumbers numbered;
    const int code = expert_mode ? run_settings_form("KEYB language", kExpertLines, fields, 4300)
                                 : run_settings_form("KEYB language", kLines, fields, 4300);
    if (code == tui::kKeyEnter) {
        const auto new_language = static_cast<uint8_t>(lang.index());
        // Without expert mode Enter resets the lock to the language's usual one, even if the
        // language stays the same: a caps lock picked for FR in expert mode turns into shift lock
        // (1).
        const uint8_t new_lock = expert_mode ? static_cast<uint8_t>(lock.index())
                                             : (image::usual_shift_lock(new_language) ? 1 : 0);
        language = new_language;
        shift_lock = new_lock;
    }
    return code;
}

}  // namespace editor
