// The magnetic-stripe reader's bad-read string, typed as characters.
#include <array>
#include <cstdio>
#include <string>

#include "core/image_layout.h"
#include "core/settings.h"
#include "editor/barcode_strings.h"
#include "editor/modules.h"
#include "editor/transfer.h"
#include "keytext/text_to_content.h"
#include "tui/help.h"
#include "tui/infos.h"
#include "tui/keys.h"
#include "tui/menu_text.h"

using namespace tui;

namespace {

const char* const kLines[] = {
    " ~Bad Read String: @b00",
    "                    ASCII characters only, use \\# for error number",
    "@",
    "      @Enter=Store)           @Esc=Cancel]             @F1=Help}",
};
constexpr int kLineCount = sizeof kLines / sizeof kLines[0];
constexpr int kLength = image::kMaxContent;

// `fields[0]` points at this object's own `text`, so the form must stay at one address: a copy
// would still have its input written into the first object's buffer. The single static instance in
// Edit_MSR_BadReadString meets this.
struct BadReadForm {
    char text[kLength + 1] = {};
    std::string shown;
    FieldRecord fields[1];
    FormRecord form{kLines, 2, 2, kLineCount, 0x2D, 0x1C, 0};
    FrameDescriptor frame;

    BadReadForm() {
        fields[0] = {text, nullptr, 0, 0, kFieldAny, kLength, 44, 0, 0, 0};
        frame.height = kLineCount + 2;
        frame.text_attr = 0x1F;
        frame.border_attr = 0x1B;
        frame.flags = kBorderSingle | kCentre | kCloseBox;
        frame.title = "Edit MSR Bad Read String";
        SetBildBreite(&form, &frame);
    }

    // `shown` is taken from `text` after snprintf has cut it to kLength characters, and is trimmed
    // like the typed text, so an untouched field compares equal even when the converted string was
    // longer.
    void load() {
        const auto bytes = c_text(MSR_BadReadString);
        const std::string s =
            BIN_to_ASCII_String({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        std::snprintf(text, sizeof text, "%s", s.c_str());
        fields[0].position = 0;
        shown = trimmed(text);
    }
};

}  // namespace

int Edit_MSR_BadReadString() {
    static BadReadForm b;
    b.form.current = 0;
    b.load();
    const char* saved_help = hilfsverweis;
    hilfsverweis = GetHelpText(kHelpBadRead);
    // Mode 0 starts the form, 1 continues it and 2 ends it. A negative code from the first call
    // leaves the mode at 0, which skips the closing call.
    int mode = 0;
    int code;
    for (;;) {
        code = _infos(mode, &b.frame, &b.form, b.fields);
        if (code < 0) break;
        mode = 1;
        if (code == kKeyEsc || code == kKeyCloseBox || code == kKeyTimeout) break;
        if (code != kKeyEnter) continue;
        const std::string typed = trimmed(b.text);
        if (typed != b.shown) {  // an unchanged text keeps the string byte for byte
            // The zero fill lets an emptied field store an all-zero array and keeps the tail
            // defined, since the comparison below covers the whole array.
            std::array<uint8_t, kLength + 1> out{};
            if (!typed.empty())
                ASCII_String_to_BIN(out.data(), typed, static_cast<int>(out.size()));
            if (out != MSR_BadReadString) {
                MSR_BadReadString = out;
                modified = 1;
                check_ktb_size(1);
            }
        }
        // Enter leaves the form open; reloading shows the string as stored and makes it the
        // baseline for the next Enter.
        b.load();
    }
    if (mode == 1) _infos(2, nullptr, nullptr, nullptr);
    hilfsverweis = saved_help;
    return code;
}
