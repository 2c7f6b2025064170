// The hot key dialogs: the key of hot key 0 or 1 and the shift states it needs.
#include <cstdio>
#include <string>

#include "core/settings.h"
#include "editor/keys/level_form.h"
#include "editor/screen/field_text.h"
#include "editor/settings/settings_dialogs.h"
#include "editor/settings/settings_form.h"
#include "tui/keys.h"

using namespace core;

namespace editor {

namespace {

// Selector i uses entry i of kSelectors and fields[1 + i], because field 0 is the key text; the
// order here, in the template and in kSelectors must agree.
constexpr int kHotkeySelectors = 7;  // Shift, Ctrl, Alt, Scroll, NumLock, CapsLock, KeyLed
constexpr int kKeyTextLength = 40;

}  // namespace

// An index other than 0 or 1 returns 0 without showing a dialog. The stored bytes are written only
// after Enter, so any other ending leaves the hot key unchanged.
int edit_hotkey(int which) {
    if (which != 0 && which != 1) return 0;
    static constexpr const char* kLines[] = {
        "        ~Key @k00                      ", "@",
        "      ~Shift  @s01            ",          "       ~Ctrl  @c02            ",
        "        ~Alt  @a03            ",          "     Scroll  @ 04            ",
        "    ~NumLock  @n05            ",          "   CapsLock  @ 06            ",
        "     KeyLed  @ 07            ",           "@",
        "@Enter=Store) @Esc=Cancel] @F1=Help}",
    };
    uint8_t* key = hotkey.data() + 3 * which;  // value, mask, scan code
    // A mode above 2 falls back to 0. The same mode serves the display and the conversion back, so
    // that a shown text is read by the rules that wrote it.
    const int mode = input_mode <= 2 ? input_mode : 0;
    char text[kKeyTextLength + 1] = {};
    // Scan code 0 stands for no key, and the field then starts empty.
    if (key[2] != 0) {
        const uint8_t code[1] = {key[2]};
        const std::string shown = content_text(code, mode, 0, 0);
        // copy() adds no terminator; the zeroed array is one byte longer than the limit, so the
        // text still ends in a null.
        shown.copy(text, kKeyTextLength);
    }
    char index[kHotkeySelectors][5];
    tui::FieldRecord fields[1 + kHotkeySelectors];
    fields[0].value = text;
    fields[0].type = assignment_field_type(mode);
    fields[0].length = kKeyTextLength;
    fields[0].width = 20;
    for (int i = 0; i < kHotkeySelectors; ++i) {
        const uint8_t bit = kSelectors[static_cast<size_t>(i)].bit;
        // The mask is asked first: with its bit clear the selector is ignored whatever the value
        // byte holds. With it set, the value bit picks between set and clear.
        const int position = !(key[1] & bit) ? kSelIgnore : (key[0] & bit) ? kSelSet : kSelClear;
        // Five bytes hold exactly "29", a one-digit position, "0" and the terminator.
        std::snprintf(index[i], sizeof index[i], "29%d0", position);
        tui::FieldRecord& f = fields[1 + i];
        // The choice texts are never written by the dialog.
        f.value = const_cast<char*>(kSelectors[static_cast<size_t>(i)].choices);
        f.extra = index[i];
        f.type = tui::kFieldList;
    }
    const int code = run_settings_form(
        which == 0 ? "Hotkey for string keys" : "Hotkey for standard keys", kLines, fields, 2200);
    if (code != tui::kKeyEnter) return code;
    // Both bytes are rebuilt from zero, so an ignored selector ends with its bit clear in value
    // and mask alike, and a cleared one with only its mask bit set.
    uint8_t value = 0, mask = 0;
    for (int i = 0; i < kHotkeySelectors; ++i) {
        const uint8_t bit = kSelectors[static_cast<size_t>(i)].bit;
        const int position = selector_position(index[i]);
        if (position != kSelIgnore) mask |= bit;
        if (position == kSelSet) value |= bit;
    }
    const std::string typed = field_text({text, sizeof text});
    // Stays 0 when the field is empty or its text converts to no bytes, which leaves the hot key
    // without a key.
    uint8_t scan = 0;
    if (!typed.empty()) {
        // One byte: the key's make code (a text is converted with make codes only).
        const ConvertedText converted = text_content(typed, mode, 0, true);
        if (!converted.bytes.empty()) scan = converted.bytes[0];
    }
    key[0] = value;
    key[1] = mask;
    key[2] = scan;
    return code;
}

}  // namespace editor
