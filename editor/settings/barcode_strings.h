// The strings of the bar-code interface: the parameter string built from the setup form's
// choices and read back into them, the caret notation of the initialisation string, and the
// field texts of the forms.
#pragma once

#include <string>
#include <string_view>

#include "keytext/caret.h"

namespace editor {

// Choices of the setup form, each "1" + the option index.
struct BarcodeChoices {
    char baud[2] = "6";       // 300, 600, 1200, 2400, 4800, 9600, 19200
    char parity[2] = "2";     // NONE, EVEN, ODD
    char rts[2] = "2";        // OFF, ON
    char data_bits[2] = "1";  // 7, 8
    char stop_bits[2] = "2";  // 1, 2
};

// 01, baud, ",", parity, ",", data bits, ",", stop bits, 04, RTS byte (13 off, 11 on).
std::string make_barcode_params(const BarcodeChoices& choices);
// The choices a parameter string states; the start choices for an empty one. Each choice is
// searched from the last option to the first (baud and RTS in the whole string, the others
// after its first ","); none found gives the first option.
BarcodeChoices read_barcode_params(std::string_view params);

}  // namespace editor
