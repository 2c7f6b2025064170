// The message frame of the printer and file listings: `text` centred in a small single-border
// frame while the listing is written, then an " Ok " button to close it.
#pragma once

#include <string>

namespace editor {

// Opens the frame with `text` centred in it, and `detail` on a line below when it is not
// empty; returns its handle.
int open_listing_message(const std::string& text, const std::string& detail = {});
// Shows an " Ok " button in the message frame, waits for Enter, Esc or the button, closes it.
void wait_listing_message(int handle);

}  // namespace editor
