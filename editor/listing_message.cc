// The message frame of the printer and file listings.
#include "editor/listing_message.h"

#include <algorithm>

#include "editor/messages.h"
#include "tui/frame.h"
#include "tui/keys.h"
#include "tui/print.h"

// Puts up a centred frame five rows high and returns its handle, which the caller hands to
// wait_listing_message to be closed after a key.
int open_listing_message(const std::string& text) {
    tui::frame_init();
    const int screen_width = tui::fenster[0].width > 0 ? tui::fenster[0].width : 80;
    // Six columns more than the text, so 20 characters give 26; the screen width caps it and 12 is
    // the least.
    const int width = std::min<int>(static_cast<int>(text.size()) + 6, screen_width);
    const int handle = open_box(5, std::max(width, 12), 0x1E, 0x1F, tui::kBorderSingle);
    print_centred(handle, 2, text);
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
