// The entry dialog of the ASCII convert table: a character and up to eight scan codes.
#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "editor/convert/convert_data.h"
#include "editor/convert/convert_table.h"
#include "editor/keys/hex_content.h"
#include "editor/screen/size_display.h"
#include "tui/dialog_engine.h"
#include "tui/frame.h"
#include "tui/help.h"
#include "tui/keys.h"

using namespace core;

namespace editor {

namespace {

// The blank must be allowed: it separates the groups in the code list, and the stored codes are
// filled in with one blank before each.
char kHexAndBlank[] = "0123456789ABCDEFabcdef ";

}  // namespace

// Reads the entry from the arrays, so the caller must have unpacked the table first. Only Enter
// writes back to the arrays and the stored string; after any other key both stay as they were.
int edit_convert_table(int index) {
    if (index < 0 || index >= kConvertEntries) return 0;
    static constexpr const char* kLines[] = {
        " Replace ASCII by Scancodes (max 8 Scancodes)",
        " ~ASCII(@a00  )=@s01                      ",
        "@",
        " @Enter=Store)   @Esc=Cancel]   @F1=Help}",
    };
    char character[3] = "";
    // Eight codes at three characters each (" 1E") make 24, plus the terminating 0.
    char codes[25] = "";
    const auto& entry = convert_codes[static_cast<size_t>(index)];
    // An entry that does not exist leaves both fields empty, which is how a new one starts.
    if (entry[1] != 0) {
        std::snprintf(character, sizeof character, "%02X",
                      convert_chars[static_cast<size_t>(index)]);
        for (int k = 1; k <= entry[0] && k <= kConvertCodes; ++k) {
            std::snprintf(codes + std::strlen(codes), sizeof codes - std::strlen(codes), " %02X",
                          entry[static_cast<size_t>(k)]);
        }
    }
    tui::FieldRecord fields[2];
    fields[0].value = character;
    fields[0].extra = kHexAndBlank;
    fields[0].type = tui::kFieldText;
    fields[0].length = 2;
    fields[0].width = 2;
    fields[0].flags = tui::kFlUpper;
    fields[1].value = codes;
    fields[1].extra = kHexAndBlank;
    fields[1].type = tui::kFieldText;
    fields[1].length = 24;
    fields[1].width = 24;
    fields[1].flags = tui::kFlUpper;
    tui::FrameDescriptor d;
    d.row = 4;
    d.column = 3;
    d.height = 6;
    d.width = 50;
    d.text_attr = 0x1F;
    d.border_attr = 0x1F;
    d.flags = tui::kBorderSingle | tui::kCloseBox;
    d.title = "ASCII Convert Table";
    tui::FormRecord form;
    form.lines = kLines;
    form.row_offset = 2;
    form.column_offset = 2;
    form.line_count = 4;
    form.flags = 0x2D;
    form.hot_attr = 0x1C;
    // Kept so that the caller's help text is current again on return, whichever key ended the
    // dialog.
    const char* saved_help = tui::help_reference;
    tui::help_reference = tui::get_help_text(5200);
    int code = tui::run_dialog_form(0, &d, &form, fields);
    while (code == tui::kKeyMouseRelease) code = tui::run_dialog_form(1, &d, &form, fields);
    if (code == tui::kKeyEnter) {
        // The character: one leading blank skipped, then up to two hex digits.
        const char* p = character[0] == ' ' ? character + 1 : character;
        // "41" gives 4 * 16 + 1 = 0x41, and a lone "7" gives 7. Without a digit the result is 0,
        // and packing then leaves the entry out.
        int ch = 0;
        for (int k = 0; k < 2 && hex_digit(p[k]) >= 0; ++k) ch = ch * 16 + hex_digit(p[k]);
        std::array<uint8_t, kConvertCodes> list;
        const int count = parse_scan_code_text(codes, list);
        convert_chars[static_cast<size_t>(index)] = static_cast<uint8_t>(ch);
        auto& e = convert_codes[static_cast<size_t>(index)];
        // Clearing first keeps old codes from staying behind a shorter list. With no codes typed
        // the first code remains 0, so the entry no longer exists.
        e = {};
        e[0] = static_cast<uint8_t>(count);
        for (int k = 0; k < count; ++k)
            e[static_cast<size_t>(k + 1)] = list[static_cast<size_t>(k)];
        // Only the string is closed up here. A gap in the arrays stays until they are unpacked
        // again, which the list window does after each dialog.
        pack_convert_table();
        check_ktb_size(0);
    }
    if (code >= 0) tui::run_dialog_form(2, nullptr, nullptr, nullptr);
    tui::help_reference = saved_help;
    return code;
}

}  // namespace editor
