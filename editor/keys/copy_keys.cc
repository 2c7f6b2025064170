// Copy key and Swap keys: two key positions, typed as names or chosen on the keyboard picture.
#include <cstdio>
#include <string>

#include "core/image_layout.h"
#include "core/key_table.h"
#include "core/settings.h"
#include "editor/keys/key_editor.h"
#include "editor/keys/level_store.h"
#include "editor/picture/picture.h"
#include "editor/screen/dialog_form.h"
#include "editor/screen/field_text.h"
#include "editor/screen/size_display.h"
#include "tui/dialog_engine.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "tui/menu_text.h"

using namespace core;

using namespace tui;

namespace editor {

namespace {

const char* const kCopyLines[] = {
    " ~Source@s00   ==>  ~Destination@d01",
    "@",
    "   @COPY)   @Esc=Cancel]   @F1=Help}",
};
const char* const kSwapLines[] = {
    "    ~Key1@k00   <=>  Ke~y2@y01",
    "@",
    "   @SWAP)   @Esc=Cancel]   @F1=Help}",
};
constexpr int kLineCount = 3;
constexpr int kHelpCopy = 7400;
constexpr int kHelpSwap = 7500;

// Lets the user choose a key on the picture; its name goes into `name`.
void pick(char* name, size_t size) {
    const int code = get_key_pos();
    const int key = code - image::kKeyCodeBase;
    if (key >= 0 && key < image::kKeyCount)
        std::snprintf(name, size, "%s", number_to_key_pos(code));
}

}  // namespace

int copy_keys_command(int copy) {
    // Input fields, so that Enter on them confirms: a name can be typed, and Enter while a
    // field names no key shows the picture to choose it.
    char first[4] = "???";
    char second[4] = "???";
    FieldRecord fields[2] = {
        {first, nullptr, 0, 0, kFieldAny, 3, 3, 0, kFlUpper, 0},
        {second, nullptr, 0, 0, kFieldAny, 3, 3, 0, kFlUpper, 0},
    };
    FormRecord form{copy ? kCopyLines : kSwapLines, 2, 2, kLineCount, 0x2D, 0x1C, 0};
    FrameDescriptor frame;
    set_dialog_frame(frame, form, 0, copy ? "Copy key" : "Swap keys");
    const char* saved_help = help_reference;
    help_reference = get_help_text(copy ? kHelpCopy : kHelpSwap);

    int result = 0;
    int mode = 0;
    for (;;) {
        const int code = run_dialog_form(mode, &frame, &form, fields);
        if (code < 0) break;
        mode = 1;
        const int a = key_of_name(first);
        const int b = key_of_name(second);
        if (code == kKeyEnter && (a < 0 || b < 0)) {
            form.current = a < 0 ? 0 : 1;
            pick(a < 0 ? first : second, 4);
            continue;
        }
        if (code != kKeyEnter) break;
        if (a == b) break;  // a key onto itself stays as it is
        const Chain before_a = copy_chain(key_assignments[a]);
        const Chain before_b = copy_chain(key_assignments[b]);
        if (copy) {
            copy_key(a, b);
            check_ktb_size(1);
        } else {
            swap_keys(a, b);
        }
        result =
            !same_chain(before_a, key_assignments[a]) || !same_chain(before_b, key_assignments[b]);
        break;
    }
    if (mode == 1) run_dialog_form(2, nullptr, nullptr, nullptr);
    help_reference = saved_help;
    return result;
}

}  // namespace editor
