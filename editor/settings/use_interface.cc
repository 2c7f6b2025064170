// Use interface: where the keyboard hangs (cable, COM1, COM2) and, for a serial port, the
// data format the transfers use, or LEARN to have it found at the next transfer.
#include <array>
#include <cstdint>
#include <iterator>

#include "editor/settings/settings_form.h"
#include "editor/settings/use_interface.h"
#include "kblink/learn.h"
#include "kblink/link.h"
#include "tui/dialog_engine.h"
#include "tui/field.h"
#include "tui/frame.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "tui/menu_text.h"

using namespace kblink;

using namespace tui;

namespace editor {

namespace {

constexpr int kHelpUse = 1700, kHelpFormat = 1710;
constexpr uint8_t kDialogFlags = 0x2D, kHotAttr = 0x1C;

const char* const kUseLines[] = {
    " @a00 1. ~AT-Interface",   " @c00 2. ~COM1        ...", " @o00 3. C~OM2        ...", "",
    " @Enter=OK) @Esc=Cancel]",
};

// Box drawing characters of the data format form; the boxes hold the options with their
// numbers.
#define TL "\xDA"
#define TR "\xBF"
#define BL "\xC0"
#define BR "\xD9"
#define V "\xB3"
#define H1 "\xC4"
#define H3 H1 H1 H1
#define H8 H3 H3 H1 H1
#define H10 H8 H1 H1
#define H11 H10 H1
#define GAP "               "  // under the Parity box

const char* const kFormatLines[] = {
    " " TL "Baudrate" H3 H3 TR TL "Parity" H3 H3 H1 TR TL "Databits" H1 TR,
    " " V "@ 00 1. LEARN " V V "@n01 1. ~NONE " V V "@ 02 1. 7" V,
    " " V "@ 00 2.   300 " V V "@e01 2. ~EVEN " V V "@ 02 2. 8" V,
    " " V "@ 00 3.   600 " V V "@d01 3. O~DD  " V BL H8 H1 BR,
    " " V "@ 00 4.  1200 " V BL H10 H3 BR TL "Stopbits" H1 TR,
    " " V "@ 00 5.  2400 " V GAP V "@ 03 1. 1" V,
    " " V "@ 00 6.  4800 " V GAP V "@ 03 2. 2" V,
    " " V "@ 00 7.  9600 " V GAP BL H8 H1 BR,
    " " V "@ 00 8. 19200 " V,
    " " V "@ 00 9. 38400 " V,
    " " BL H11 H3 BR,
    "",
    "           @Enter=OK) @Esc=Cancel]",
};

#undef TL
#undef TR
#undef BL
#undef BR
#undef V
#undef H1
#undef H3
#undef H8
#undef H10
#undef H11
#undef GAP

// The values behind the options of each group, in option order (baud 0: learn).
constexpr std::array<uint16_t, 9> kBauds = {0, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400};
// N, E, O are shown; a stored M presets the fourth choice, which has no option of its own.
constexpr std::array<char, 4> kParities = {'N', 'E', 'O', 'M'};
constexpr std::array<uint8_t, 2> kDataBits = {7, 8};
constexpr std::array<uint8_t, 2> kStopBits = {1, 2};

// The choice character of `value` in `options` ("1" for the first), "0" when it has none.
template <typename T, size_t N>
char choice_of(const std::array<T, N>& options, T value) {
    for (size_t i = 0; i < N; ++i)
        if (options[i] == value) return static_cast<char>('1' + i);
    return '0';
}
// Stores the value of choice `c` into `target`; a choice without a value leaves it alone.
template <typename T, size_t N>
void take_choice(const std::array<T, N>& options, char c, T& target) {
    if (c >= '1' && static_cast<size_t>(c - '1') < N)
        target = options[static_cast<size_t>(c - '1')];
}

FrameDescriptor dialog_frame(const char* title) {
    FrameDescriptor d;
    d.text_attr = 0x1F;
    d.border_attr = 0x1E;
    d.flags = kBorderDouble | kCentre;
    d.title = title;
    return d;
}

// Runs a dialog until it ends with Enter, Esc or the time-out (other keys show it again).
int run_until_done(int result, FrameDescriptor* d, FormRecord* form, FieldRecord* fields) {
    while (result != kKeyEnter && result != kKeyEsc && result != kKeyTimeout)
        result = run_dialog_form(1, d, form, fields);
    return result;
}

// The data format dialog on a record; Enter writes the choices back into it.
int edit_data_format(UseInterfaceRecord& r) {
    help_reference = get_help_text(kHelpFormat);
    char baud[2] = {choice_of(kBauds, r.baud), 0};
    char parity[2] = {choice_of(kParities, r.parity), 0};
    char data[2] = {choice_of(kDataBits, r.data_bits), 0};
    char stop[2] = {choice_of(kStopBits, r.stop_bits), 0};
    FieldRecord fields[4] = {
        {baud, nullptr, 0, 0, kFieldChoice, 10, 9, 0, 0, 0},
        {parity, nullptr, 0, 0, kFieldChoice, 9, 3, 0, 0, 0},
        {data, nullptr, 0, 0, kFieldChoice, 5, 2, 0, 0, 0},
        {stop, nullptr, 0, 0, kFieldChoice, 5, 2, 0, 0, 0},
    };
    FormRecord form = {kFormatLines, 2, 3, std::size(kFormatLines), kDialogFlags, kHotAttr, 0};
    FrameDescriptor d = dialog_frame("Data format for read/write keytable");
    d.height = static_cast<uint8_t>(std::size(kFormatLines) + 3);
    fit_frame_width(&form, &d);
    const KeepOptionNumbers numbered;
    const int key = run_until_done(run_dialog_form(0, &d, &form, fields), &d, &form, fields);
    run_dialog_form(2, nullptr, nullptr, nullptr);
    if (key == kKeyEnter) {
        take_choice(kBauds, baud[0], r.baud);
        take_choice(kParities, parity[0], r.parity);
        take_choice(kDataBits, data[0], r.data_bits);
        take_choice(kStopBits, stop[0], r.stop_bits);
    }
    help_reference = get_help_text(kHelpUse);
    return key;
}

}  // namespace

int edit_use_interface() {
    UseInterfaceRecord r = use_interface;
    char port[2] = {static_cast<char>('1' + (r.interface <= 2 ? r.interface : 0)), 0};
    FieldRecord fields[1] = {{port, nullptr, 0, 0, kFieldChoice, 19, 3, 0, 0, 0}};
    FormRecord form = {kUseLines, 2, 2, std::size(kUseLines), kDialogFlags, kHotAttr, 0};
    FrameDescriptor d = dialog_frame("Use ...");
    d.height = static_cast<uint8_t>(std::size(kUseLines) + 3);
    fit_frame_width(&form, &d);
    help_reference = get_help_text(kHelpUse);
    const KeepOptionNumbers numbered;
    int key = run_until_done(run_dialog_form(0, &d, &form, fields), &d, &form, fields);
    while (key == kKeyEnter) {
        r.interface = static_cast<uint8_t>(port[0] - '1');
        if (r.interface == 0 || edit_data_format(r) == kKeyEnter) break;
        key = run_until_done(run_dialog_form(1, &d, &form, fields), &d, &form, fields);
    }
    run_dialog_form(2, nullptr, nullptr, nullptr);
    help_reference = nullptr;
    if (key == kKeyEnter) {
        // The line given up is let go: a keyboard may serve one connection at a time.
        if (r.interface != use_interface.interface) kblink::close_lines();
        use_interface = r;
        com_parameter_string = make_com_parameter_string(r);
    }
    return key;
}

}  // namespace editor
