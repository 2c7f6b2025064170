// The keyboard interface dialog and its RS232 data format form.
#include "core/image_layout.h"
#include "core/settings.h"
#include "editor/settings/settings_dialogs.h"
#include "editor/settings/settings_form.h"
#include "tui/frame.h"
#include "tui/keys.h"

using namespace core;

namespace editor {

namespace {

// Runs the RS232 data format form on `format`; true when it ended with Enter (the byte is
// then rebuilt from the choices).
bool edit_rs232_format(uint8_t& format) {
    static constexpr const char* kLines[] = {
        " \xDA"
        "Baudrate\xC4\xC4\xC4\xC4\xC4\xBF\xDA"
        "Parity\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF"
        "\xDA"
        "Databits\xC4\xBF",
        " \xB3@ 00 1.   300\xB3\xB3@n01 1. ~NONE \xB3\xB3@ 03 1. 7\xB3",
        " \xB3@ 00 2.   600\xB3\xB3@e01 2. ~EVEN \xB3\xB3@ 03 2. 8\xB3",
        " \xB3@ 00 3.  1200\xB3\xB3@d01 3. O~DD  \xB3\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9",
        " \xB3@ 00 4.  2400\xB3\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9",
        " \xB3@ 00 5.  4800\xB3               ",
        // One template line: the box tops and their titles as separate literals.
        (" \xB3@ 00 6.  9600\xB3\xDA"
         "Handshake\xC4\xC4\xC4\xC4\xBF\xDA"
         "Stopbits\xC4\xBF"),
        " \xB3@ 00 7. 19200\xB3\xB3@o02 1. N~O   \xB3\xB3@ 04 1. 1\xB3",
        " \xB3@ 00 8. 38400\xB3\xB3@c02 2. ~CTS  \xB3\xB3@ 04 2. 2\xB3",
        " \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9\xC0\xC4\xC4\xC4\xC4\xC4\xC4"
        "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9",
        "           @Enter=OK) @Esc=Cancel]",
    };
    Choice baud, parity, handshake, data_bits, stop_bits;
    baud.set_index(7 - (format & image::kSerialBaudMask));
    const int parity_bits = format & image::kSerialParityMask;
    parity.set_index(parity_bits == image::kSerialParityEven  ? 1
                     : parity_bits == image::kSerialParityOdd ? 2
                                                              : 0);
    handshake.set_index(format & image::kSerialCts ? 1 : 0);
    data_bits.set_index(format & image::kSerial8Bits ? 1 : 0);
    // The stop bits have no place in the format byte: the form shows one.
    stop_bits.set_index(0);
    tui::FieldRecord fields[] = {choice_field(baud, 10, 8), choice_field(parity, 9, 3),
                                 choice_field(handshake, 9, 2), choice_field(data_bits, 4, 2),
                                 choice_field(stop_bits, 4, 2)};
    // The options keep their numbers here, so that the boxes around them stay closed.
    const KeepOptionNumbers numbered;
    const int code = run_settings_form("RS232 data format", kLines, fields, 2410);
    if (code != tui::kKeyEnter) return false;
    uint8_t byte = static_cast<uint8_t>(image::kSerialSet | (7 - baud.index()));
    if (parity.index() == 1) byte |= image::kSerialParityEven;
    if (parity.index() == 2) byte |= image::kSerialParityOdd;
    if (data_bits.index() == 1) byte |= image::kSerial8Bits;
    if (handshake.index() == 1) byte |= image::kSerialCts;
    format = byte;
    return true;
}

}  // namespace

int edit_interface() {
    static constexpr const char* kLines[] = {
        " @a00 1. ~AT-Interface",   " @x00 2. ~XT-Interface", " @r00 3. ~RS232-Interface", "@",
        " @Enter=OK) @Esc=Cancel]",
    };
    Choice type;
    type.set_index(interface[0] <= image::kInterfaceRS232 ? interface[0] : 0);
    uint8_t format = interface[1];
    tui::FieldRecord fields[] = {choice_field(type, 18, 3)};
    int code;
    for (;;) {
        code = run_settings_form("Keyboard interface", kLines, fields, 2400);
        if (code != tui::kKeyEnter) return code;
        if (type.index() != image::kInterfaceRS232) break;
        format = interface[1] != 0 ? interface[1] : image::kSerialDefaultFormat;
        if (edit_rs232_format(format)) break;
        format = interface[1];  // Esc there goes back to the interface form, format unchanged
    }
    const auto new_type = static_cast<uint8_t>(type.index());
    interface[0] = new_type;
    interface[1] = format;
    return code;
}

}  // namespace editor
