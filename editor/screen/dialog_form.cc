// The frame of the edit dialogs and the run of a form that stores on Enter.
#include "editor/screen/dialog_form.h"

#include "editor/settings/settings_form.h"
#include "tui/dialog_engine.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "tui/menu_text.h"

using namespace tui;

namespace editor {

void set_dialog_frame(FrameDescriptor& frame, FormRecord& form, int width, const char* title) {
    frame.height = static_cast<uint8_t>(form.line_count + 2);
    frame.width = static_cast<uint8_t>(width);
    frame.text_attr = 0x1F;
    frame.border_attr = 0x1B;
    frame.flags = kBorderSingle | kCentre | kCloseBox;
    frame.title = title;
    fit_frame_width(&form, &frame);
}

int run_storing_form(FrameDescriptor& frame, FormRecord& form, FieldRecord* fields, int help,
                     bool numbered_options, const std::function<void()>& store) {
    form.current = 0;
    const char* saved_help = help_reference;
    help_reference = get_help_text(help);
    const KeepOptionNumbers numbered(numbered_options);
    int mode = 0;
    int code;
    for (;;) {
        code = run_dialog_form(mode, &frame, &form, fields);
        if (code < 0) break;
        mode = 1;
        if (code == kKeyEsc || code == kKeyCloseBox || code == kKeyTimeout) break;
        if (code == kKeyEnter) store();
    }
    if (mode == 1) run_dialog_form(2, nullptr, nullptr, nullptr);
    help_reference = saved_help;
    return code;
}

}  // namespace editor
