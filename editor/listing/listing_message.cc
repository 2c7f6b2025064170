// The message frame of the printer and file listings.
#include "editor/listing/listing_message.h"

#include <algorithm>

#include "editor/screen/messages.h"
#include "tui/frame.h"
#include "tui/keys.h"
#include "tui/print.h"

namespace editor {

// Keeps a small message box on the screen while a listing is written. The caller opens it, does
// its work and passes the handle on to be closed after a key or the button. A text of 20
// characters gives a width of 26, held between 12 and the screen width.
int open_listing_message(const std::string& text, const std::string& detail) {
    tui::frame_init();
    const int screen_width =
        tui::frame_descriptors[0].width > 0 ? tui::frame_descriptors[0].width : 80;
    const int longest = static_cast<int>(std::max(text.size(), detail.size()));
    const int width = std::min<int>(longest + 6, screen_width);
    const int handle =
        open_box(detail.empty() ? 5 : 6, std::max(width, 12), 0x1E, 0x1F, tui::kBorderSingle);
    print_centred(handle, 2, text);
    if (!detail.empty()) print_centred(handle, 3, detail);
    return handle;
}

void wait_listing_message(int handle) {
    // The button sits on the row above the bottom border.
    add_button(handle, tui::frame_descriptors[handle].height - 1, 0, " Ok ", tui::kKeyEnter);
    int key;
    // Other keys are ignored; a timeout also ends the wait, so the box cannot stay open for good.
    do {
        key = tui::wait_key(tui::kKeyWaitPlain, nullptr);
    } while (key != tui::kKeyEnter && key != tui::kKeyEsc && key != tui::kKeyTimeout &&
             key != tui::kKeyCloseBox);
    tui::frame(handle, tui::kOpClose, nullptr, 0);
}

}  // namespace editor
