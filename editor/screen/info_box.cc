// The information box.
#include "editor/screen/info_box.h"

#include "editor/screen/messages.h"
#include "editor/transfer/link_output.h"
#include "kblink/protocol.h"
#include "platform/console.h"
#include "tui/frame.h"
#include "tui/keys.h"
#include "tui/menu_text.h"
#include "tui/print.h"

using namespace kblink;

using namespace tui;

namespace editor {

namespace {

constexpr int kHeight = 14, kWidth = 40;

void centre(int box, int row, const char* text) {
    if (text) print_centred(box, row, text);
}

}  // namespace

int show_info_box() {
    const int box = open_box(kHeight, kWidth, 0x1E, 0x1E);
    centre(box, 3, get_menu_text(1));
    locate(box, 4, 13);
    _printh(box, "Version 4.1.09");
    centre(box, 9, get_menu_text(2));
    centre(box, 10, get_menu_text(3));
    add_button(box, 12, 18, " Ok ", kKeyEsc);
    locate(box, 7, 14);
    _printh(box, "Firmware: ");
    platform::console().present();  // the box stands while the keyboard is asked
    uint16_t id = 0;
    {
        // A keyboard that does not answer never keeps the user waiting: the first key ends
        // the question and is the box's answer.
        const StopLinkOnKey stop;
        id = read_kb_id();
    }
    if (id) {
        _printh(box, "%04X", id);
    } else {
        _printh(box, "????");
    }
    const int key = wait_box_answer();
    frame(box, kOpClose, nullptr, 0);
    return key;
}

}  // namespace editor
