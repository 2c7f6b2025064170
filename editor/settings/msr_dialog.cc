// The magnetic-stripe reader's bad-read string, typed as characters.
#include <array>
#include <cstdio>
#include <string>

#include "core/image_layout.h"
#include "core/settings.h"
#include "editor/keys/modules.h"
#include "editor/screen/dialog_form.h"
#include "editor/screen/field_text.h"
#include "editor/screen/size_display.h"
#include "editor/settings/barcode_strings.h"
#include "keytext/text_to_content.h"
#include "tui/dialog_engine.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "tui/menu_text.h"

using namespace core;

using namespace keytext;

using namespace tui;

namespace editor {

namespace {

// Edits the bad-read string in a one-field form, as text in which bytes are spelled by
// bin_to_ascii_string() and read back by ascii_string_to_bin(). load() fills the static form from
// the setting and remembers the text shown; the storing callback compares with that text, converts
// and stores an edit, then loads again so that the field shows the spelling of what is now stored.
const char* const kLines[] = {
    " ~Bad Read String: @b00",
    "                    ASCII characters only, use \\# for error number",
    "@",
    "      @Enter=Store)           @Esc=Cancel]             @F1=Help}",
};
constexpr int kLineCount = sizeof kLines / sizeof kLines[0];
constexpr int kLength = image::kMaxContent;

struct BadReadForm {
    char text[kLength + 1] = {};
    std::string shown;
    FieldRecord fields[1];
    FormRecord form{kLines, 2, 2, kLineCount, 0x2D, 0x1C, 0};
    FrameDescriptor frame;

    BadReadForm() {
        fields[0] = {text, nullptr, 0, 0, kFieldAny, kLength, 44, 0, 0, 0};
        set_dialog_frame(frame, form, 0, "Edit MSR Bad Read String");
    }

    void load() {
        const auto bytes = c_string(msr_bad_read_string);
        const std::string s =
            bin_to_ascii_string({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        // A spelling longer than kLength is cut here. shown is taken from the cut text, so storing
        // without an edit does not shorten the setting.
        std::snprintf(text, sizeof text, "%s", s.c_str());
        // The form is static, so the position left by an earlier run has to be reset.
        fields[0].position = 0;
        shown = field_text(text);
    }
};

}  // namespace

int edit_msr_bad_read_string() {
    static BadReadForm b;
    b.load();
    return run_storing_form(b.frame, b.form, b.fields, kHelpBadRead, false, [] {
        const std::string typed = field_text(b.text);
        if (typed != b.shown) {  // an unchanged text keeps the string byte for byte
            // Starts out zeroed, so an emptied field stores an empty string without calling the
            // converter.
            std::array<uint8_t, kLength + 1> out{};
            if (!typed.empty())
                ascii_string_to_bin(out.data(), typed, static_cast<int>(out.size()));
            // Another spelling of the same bytes is no change: the setting stays and
            // check_ktb_size() is not called. The comparison covers the whole array, including
            // what lies behind the end of the string.
            if (out != msr_bad_read_string) {
                msr_bad_read_string = out;
                check_ktb_size(1);
            }
        }
        b.load();
    });
}

}  // namespace editor
