// The message frame of the printer and file listings.
#include "editor/listing_message.h"

#include <algorithm>

#include "editor/messages.h"
#include "tui/frame.h"
#include "tui/keys.h"
#include "tui/print.h"

int open_listing_message(const std::string& text) {
    tui::frame_init();
    const int screen_width = tui::fenster[0].width > 0 ? tui::fenster[0].width : 80;
    const int width = std::min<int>(static_cast<int>(text.size()) + 6, screen_width);
    tui::FrameDescriptor d;
    d.height = 5;
    d.width = static_cast<uint8_t>(std::max(width, 12));
    d.text_attr = 0x1E;
    d.border_attr = 0x1F;
    d.flags = tui::kBorderSingle | tui::kCentre;
    const int handle = tui::_frame(tui::kOpOpen, &d, 0);
    const std::string shown = text.substr(0, static_cast<size_t>(std::max(d.width - 4, 0)));
    tui::locate(handle, 2, (d.width - static_cast<int>(shown.size())) / 2 + 1);
    tui::printl(handle, tui::kColText, shown.c_str());
    return handle;
}

void wait_listing_message(int handle) {
    setze_Maus_Taste(handle, 4, 0, " Ok ", tui::kKeyEnter);
    int key;
    do {
        key = tui::_taste(tui::kTastePlain, nullptr);
    } while (key != tui::kKeyEnter && key != tui::kKeyEsc && key != tui::kKeyTimeout &&
             key != tui::kKeyCloseBox);
    tui::frame(handle, tui::kOpClose, nullptr, 0);
}
