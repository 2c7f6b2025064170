// The information box.
#include "editor/info_box.h"

#include <string_view>

#include "editor/messages.h"
#include "kblink/protocol.h"
#include "platform/console.h"
#include "tui/frame.h"
#include "tui/keys.h"
#include "tui/menu_text.h"
#include "tui/print.h"

using namespace tui;

namespace {

constexpr int kHeight = 14, kWidth = 40;

// A text longer than 36 characters is cut to its first 36 and starts at column 3; one of 10 starts
// at column 16. A null text leaves its row as it is.
void centre(int box, int row, const char* text) {
    if (!text) return;
    std::string_view t = text;
    const size_t room = kWidth - 4;
    if (t.size() > room) t = t.substr(0, room);
    locate(box, row, (kWidth - static_cast<int>(t.size())) / 2 + 1);
    printl_n(box, kColText, t.data(), t.size());
}

}  // namespace

int Display_Info() {
    FrameDescriptor d;
    d.height = kHeight;
    d.width = kWidth;
    d.text_attr = 0x1E;
    d.border_attr = 0x1E;
    d.flags = kBorderDouble | kCentre;
    const int box = _frame(kOpOpen, &d, 0);
    centre(box, 3, GetMenuText(1));
    locate(box, 4, 13);
    _printh(box, "Version 4.1.09");
    centre(box, 9, GetMenuText(2));
    centre(box, 10, GetMenuText(3));
    // The button carries the Esc key code, one of the three codes that end the loop below.
    setze_Maus_Taste(box, 12, 18, " Ok ", kKeyEsc);
    locate(box, 7, 14);
    _printh(box, "Firmware: ");
    platform::console().present();  // the box stands while the keyboard is asked
    // An id of 0 shows as question marks; any other follows the label already printed, as four hex
    // digits.
    const uint16_t id = readKbId();
    if (id) {
        _printh(box, "%04X", id);
    } else {
        _printh(box, "????");
    }
    // Other keys are ignored. A timeout closes the box too, and the caller can tell it by the code
    // returned.
    int key;
    do {
        key = _taste(kTastePlain, nullptr);
    } while (key != kKeyEnter && key != kKeyEsc && key != kKeyTimeout);
    frame(box, kOpClose, nullptr, 0);
    return key;
}
