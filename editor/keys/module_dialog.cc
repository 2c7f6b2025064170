// Edit Modules: the module switches of the device-mode word and the buttons that open the
// module strings and the two sub-forms.
#include <array>
#include <cstdint>
#include <cstdio>

#include "core/image_layout.h"
#include "core/settings.h"
#include "editor/keys/modules.h"
#include "editor/screen/dialog_form.h"
#include "editor/settings/settings_form.h"
#include "tui/dialog_engine.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "tui/menu_text.h"

using namespace core;

using namespace tui;

namespace editor {

namespace {

const char* const kLines[] = {
    " Bar~code       @c00 AutoInput               @ 01      ..@ 02",
    "               @r03     ~RS232 interface",
    "@",
    " E~xt. Keyboard @x04 Init and send LED data",
    "@",
    " ~Functioncard  @f05 AutoInput         Insert@ 06      ..@ 07",
    "        -lock                         Remove@ 08      ..@ 09",
    "@",
    " ~Keylock       @k10 AutoInput               @ 11      ..@ 12",
    "@",
    " KVK Reader    @e13 1. BA0/F~estformat @b13 3. ~BA2 ",
    "               @a13 2. BA1/~ASN.1   ",
    "@",
    " ~MSR           @m14 AutoInput    @ 15 Track1@ 16      ..@ 17",
    "               @ 27 MSR3FIX      @ 18 Track2@ 19      ..@ 20",
    "               @s24 ~Sentinels    @ 21 Track3@ 22      ..@ 23",
    "               @c25 ~Checksum                @ 26            ",
    "@",
    "      @Enter=Store)           @Esc=Cancel]             @F1=Help}",
};
constexpr int kLineCount = sizeof kLines / sizeof kLines[0];
constexpr int kFieldCount = 28;

// Ticks on device-mode bits; an inverted tick is ticked while its bit is clear.
struct ModeTick {
    int field;
    uint16_t bit;
    bool inverted;
    uint8_t length;  // clickable text
};
constexpr std::array<ModeTick, 11> kTicks = {{
    {0, 0x0080, false, 10},
    {4, 0x4000, true, 23},
    {5, 0x0010, false, 10},
    {10, 0x0020, false, 10},
    {14, 0x0008, false, 10},
    {15, 0x0001, false, 7},
    {18, 0x0002, false, 7},
    {21, 0x0004, false, 7},
    {24, 0x0800, true, 10},
    {25, 0x1000, false, 9},
    {27, 0x2000, false, 8},
}};
constexpr int kRadioField = 13;
constexpr uint16_t kHealthBa0 = 0x0040;
constexpr uint16_t kHealthBa2 = 0x0100;

// Buttons: field, label, the code they end the form with.
struct Button {
    int field;
    const char* label;
    const char* code;
};
constexpr int kCodeFirstString = 2800;  // 2800-2813: module keys 128-141
constexpr int kCodeBarcode = 2900;
constexpr int kCodeBadRead = 2901;
constexpr std::array<Button, 16> kButtons = {{
    {1, "Header", "2806"},
    {2, "Terminator", "2807"},
    {3, "Edit", "2900"},
    {6, "Header", "2808"},
    {7, "Terminator", "2809"},
    {8, "Header", "2810"},
    {9, "Terminator", "2811"},
    {11, "Header", "2812"},
    {12, "Terminator", "2813"},
    {16, "Header", "2800"},
    {17, "Terminator", "2801"},
    {19, "Header", "2802"},
    {20, "Terminator", "2803"},
    {22, "Header", "2804"},
    {23, "Terminator", "2805"},
    {26, "BadReadString", "2901"},
}};

struct ModuleForm {
    std::array<std::array<char, 2>, kFieldCount> ticks{};
    char radio[2] = "2";
    std::array<std::array<char, 16>, kFieldCount> labels{};
    std::array<std::array<char, 5>, kFieldCount> codes{};
    FieldRecord fields[kFieldCount];
    FormRecord form{kLines, 2, 2, kLineCount, 0x2D, 0x1C, 0};
    FrameDescriptor frame;

    ModuleForm() {
        for (const ModeTick& t : kTicks) {
            fields[t.field] = {
                ticks[t.field].data(), nullptr, 0, 0, kFieldCheck, t.length, 0, 0, 0, 0};
        }
        fields[kRadioField] = {radio, nullptr, 0, 0, kFieldChoice, 18, 3, 0, 0, 0};
        for (const Button& b : kButtons) {
            snprintf(labels[b.field].data(), labels[b.field].size(), "%s", b.label);
            snprintf(codes[b.field].data(), codes[b.field].size(), "%s", b.code);
            fields[b.field] = {
                labels[b.field].data(), codes[b.field].data(), 0, 0, kFieldAction, 0, 0, 0, 0, 0};
        }
        // 74 columns: the Terminator buttons end at column 70
        set_dialog_frame(frame, form, 74, "Edit Modules");
    }

    void load(uint16_t mode) {
        for (const ModeTick& t : kTicks) {
            const bool set = (mode & t.bit) != 0;
            ticks[t.field][0] = set != t.inverted ? 'X' : ' ';
        }
        radio[0] = (mode & kHealthBa2) ? '3' : (mode & kHealthBa0) ? '1' : '2';
    }

    uint16_t store(uint16_t mode) const {
        for (const ModeTick& t : kTicks) {
            const bool ticked = ticks[t.field][0] == 'X';
            if (ticked != t.inverted) {
                mode |= t.bit;
            } else {
                mode &= ~t.bit;
            }
        }
        mode &= ~(kHealthBa0 | kHealthBa2);
        if (radio[0] == '1') mode |= kHealthBa0;
        if (radio[0] == '3') mode |= kHealthBa0 | kHealthBa2;
        return mode;
    }
};

}  // namespace

int get_module_pos() {
    static ModuleForm m;
    m.form.current = 0;
    m.load(default_device_mode);
    const char* saved_help = help_reference;
    help_reference = get_help_text(kHelpModules);
    const KeepOptionNumbers numbered;  // the KVK reader's choice
    int result = 0;
    int mode = 0;
    for (;;) {
        const int code = run_dialog_form(mode, &m.frame, &m.form, m.fields);
        if (code < 0) {
            help_reference = saved_help;
            return kKeyEsc;
        }
        mode = 1;
        if (code == kKeyMouseRelease || code == kKeyInside) continue;
        if (code >= kCodeFirstString && code < kCodeFirstString + image::kModuleKeyCount) {
            result = image::kKeyCodeBase + image::kFirstModuleKey + (code - kCodeFirstString);
            break;
        }
        if (code == kCodeBarcode || code == kCodeBadRead) {
            code == kCodeBarcode ? edit_barcode_interface() : edit_msr_bad_read_string();
            help_reference = get_help_text(kHelpModules);
            continue;
        }
        if (code == kKeyEnter) {
            const uint16_t stored = m.store(default_device_mode);
            default_device_mode = stored;
            result = kKeyCloseBox;
            break;
        }
        if (code == kKeyEsc || code == kKeyCloseBox || code == kKeyTimeout) {
            result = code;
            break;
        }
        if (code == kKeyMouseUp) {
            result = 0;
            break;
        }
    }
    run_dialog_form(2, nullptr, nullptr, nullptr);
    help_reference = saved_help;
    return result;
}

}  // namespace editor
