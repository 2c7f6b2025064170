// Running one settings dialog.
#include "editor/settings/settings_form.h"

#include "tui/dialog_engine.h"
#include "tui/frame.h"
#include "tui/help.h"
#include "tui/menu_text.h"

namespace editor {

namespace {

// The editor's dialogs: keys without the menu bar, Ctrl-letters and function keys refused,
// mouse events of other frames ignored; hot letters in light red.
constexpr uint8_t kFormFlags = 0x2D;
// The same attribute is used for every dialog run through this file; the text around the hot
// letters takes 0x1F from the frame record.
constexpr uint8_t kHotAttr = 0x1C;

}  // namespace

// The records built here hold plain pointers to title, lines and fields, so all three must stay
// alive until the dialog has ended.
int run_settings_form(const char* title, std::span<const char* const> lines,
                      tui::FieldRecord* fields, int help) {
    tui::FrameDescriptor d;
    d.height = static_cast<uint8_t>(lines.size() + 2);
    d.width = 0;
    d.text_attr = 0x1F;
    d.border_attr = 0x1F;
    d.flags = tui::kBorderSingle | tui::kCentre | tui::kCloseBox;
    d.title = title;
    tui::FormRecord form;
    form.lines = lines.data();
    form.row_offset = 2;
    form.column_offset = 2;
    form.line_count = static_cast<uint8_t>(lines.size());
    form.flags = kFormFlags;
    form.hot_attr = kHotAttr;
    // Needs form.lines and line_count filled in first, since the width left at 0 above is settled
    // here, before the dialog opens.
    tui::fit_frame_width(&form, &d);
    tui::help_reference = tui::get_help_text(help);
    // Nests with a caller's own KeepOptionNumbers: each object puts back the state it found,
    // innermost first.
    const KeepOptionNumbers numbered;
    const int code = tui::run_dialog_form(0, &d, &form, fields);
    // A negative code skips the closing call, which needs no records in mode 2.
    if (code >= 0) tui::run_dialog_form(2, nullptr, nullptr, nullptr);
    tui::help_reference = nullptr;
    return code;
}

// The old state is read in the initializer, before set() changes the flag; otherwise the
// destructor would restore the new setting.
KeepOptionNumbers::KeepOptionNumbers(bool keep)
    : was_numbered_((tui::parameter & tui::kParNumberedMenus) != 0) {
    set(keep);
}

KeepOptionNumbers::~KeepOptionNumbers() {
    set(was_numbered_);
}

void KeepOptionNumbers::set(bool on) {
    if (on) {
        tui::parameter |= tui::kParNumberedMenus;
    } else {
        tui::parameter &= static_cast<uint16_t>(~tui::kParNumberedMenus);
    }
}

// The record points into value.text, so the Choice must outlive it. For this type the record's
// width carries the number of options: choice_field(baud, 10, 8) gives length 10 and width 8.
tui::FieldRecord choice_field(Choice& value, int width, int options) {
    tui::FieldRecord f;
    f.value = value.text;
    f.type = tui::kFieldChoice;
    f.length = static_cast<uint8_t>(width);
    f.width = static_cast<uint8_t>(options);
    return f;
}

tui::FieldRecord check_field(Choice& value, int width) {
    tui::FieldRecord f;
    f.value = value.text;
    f.type = tui::kFieldCheck;
    f.length = static_cast<uint8_t>(width);
    return f;
}

}  // namespace editor
