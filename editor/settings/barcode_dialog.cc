// The bar-code interface setup: the reader's serial format as the parameter string
// `barcode_params_string` and the initialisation string `barcode_init_string` in caret notation.
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "editor/keys/modules.h"
#include "editor/screen/dialog_form.h"
#include "editor/screen/field_text.h"
#include "editor/settings/barcode_strings.h"
#include "tui/dialog_engine.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "tui/menu_text.h"

using namespace core;

using namespace keytext;

using namespace tui;

namespace editor {

namespace {

// Runs the bar-code setup form on one static BarcodeForm whose field records point at its own
// character buffers. load() turns the two stored strings into choices, a tick and caret text; the
// storing callback builds both strings from the edited buffers, writes the settings and loads
// again. The two digits in each field marker of the template, such as "@n01", are the index into
// fields, so rows and records must be renumbered together.
const char* const kLines[] = {
    " \xDA"
    "Baudrate\xC4\xC4\xC4\xC4\xC4\xBF\xDA"
    "Parity\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF\xDA"
    "Databits\xC4\xBF",
    " \xB3@ 00 1.   300\xB3\xB3@n01 1. ~NONE \xB3\xB3@ 03 1. 7\xB3",
    " \xB3@ 00 2.   600\xB3\xB3@e01 2. ~EVEN \xB3\xB3@ 03 2. 8\xB3",
    " \xB3@ 00 3.  1200\xB3\xB3@d01 3. O~DD  \xB3\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9",
    " \xB3@ 00 4.  2400\xB3\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9",
    // One template line: the box tops and their titles as separate literals.
    (" \xB3@ 00 5.  4800\xB3\xDA"
     "RTS\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF\xDA"
     "Stopbits\xC4\xBF"),
    " \xB3@ 00 6.  9600\xB3\xB3@f02 1. O~FF  \xB3\xB3@ 04 1. 1\xB3",
    " \xB3@ 00 7. 19200\xB3\xB3@o02 2. ~ON   \xB3\xB3@ 04 2. 2\xB3",
    " \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xD9\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9",
    " @u05 ~use it    ",
    " ~Initstring @i06 ",
    "           @Enter=OK) @Esc=Cancel]",
};
constexpr int kLineCount = sizeof kLines / sizeof kLines[0];
constexpr int kInitLength = kInitStringColumns;

struct BarcodeForm {
    BarcodeChoices choices;
    char use[2] = " ";
    char init[kInitLength + 1] = {};
    // The init text as load() left it in the field, after any cut, so that storing can tell an
    // edit from an untouched field.
    std::string shown;
    FieldRecord fields[7];
    FormRecord form{kLines, 2, 2, kLineCount, 0x2D, 0x1C, 0};
    FrameDescriptor frame;

    BarcodeForm() {
        // The records keep pointers into this object, so it must not be copied or moved. load()
        // may still assign choices as a whole, because the arrays stay at the same addresses.
        fields[0] = {choices.baud, nullptr, 0, 0, kFieldChoice, 9, 7, 0, 0, 0};
        fields[1] = {choices.parity, nullptr, 0, 0, kFieldChoice, 9, 3, 0, 0, 0};
        fields[2] = {choices.rts, nullptr, 0, 0, kFieldChoice, 9, 2, 0, 0, 0};
        fields[3] = {choices.data_bits, nullptr, 0, 0, kFieldChoice, 5, 2, 0, 0, 0};
        fields[4] = {choices.stop_bits, nullptr, 0, 0, kFieldChoice, 5, 2, 0, 0, 0};
        fields[5] = {use, nullptr, 0, 0, kFieldCheck, 7, 0, 0, 0, 0};
        fields[6] = {init, nullptr, 0, 0, kFieldAny, kInitLength, kInitLength, 0, 0, 0};
        // 62 columns: room for the 40 columns of the init string
        set_dialog_frame(frame, form, 62, "Barcode interface setup");
    }

    void load() {
        const std::string_view params = c_string(barcode_params_string);
        choices = read_barcode_params(params);
        // An empty parameter string means the interface is not in use: the box is blank and the
        // choices are the start values.
        use[0] = params.empty() ? ' ' : 'X';
        const std::string caret = to_caret(c_string(barcode_init_string));
        std::snprintf(init, sizeof init, "%s", caret.c_str());
        shown = field_text(init);
    }
};

}  // namespace

int edit_barcode_interface() {
    static BarcodeForm b;
    b.load();
    // The options keep their numbers here, so that the boxes around them stay closed.
    return run_storing_form(b.frame, b.form, b.fields, kHelpBarcode, true, [] {
        std::array<uint8_t, 42> params{};
        // Unticked, the choices are not stored, and the load below brings back the start values.
        // Ticked, the longest string is 14 bytes (01, the 11 of "19200,O,8,1", 04 and the RTS
        // byte), so it fits in the 42.
        if (b.use[0] == 'X') set_c_string(params, make_barcode_params(b.choices));
        std::array<uint8_t, 42> init = barcode_init_string;
        const std::string typed = field_text(b.init);
        // Converted only after an edit, so that a string whose caret form was cut to fit the field
        // keeps its stored bytes.
        if (typed != b.shown) set_c_string(init, from_caret(typed));
        barcode_params_string = params;
        barcode_init_string = init;
        b.load();
    });
}

}  // namespace editor
