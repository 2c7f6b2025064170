// tuishow's menu bar, menu form and the dialog with every field type.
#pragma once

#include <cstdint>

namespace tui {
struct MenuTitle;
}

namespace tuishow {

// Item codes of the showcase's own commands.
enum Command : uint16_t {
    kCmdAbout = 2000,
    kCmdDialog = 2001,
};

// The menu list of the main frame.
const tui::MenuTitle* menu_list();
// Applies the values of the Options menu form to the library's settings.
void apply_options();
// Runs the dialog with every field type in its own frame and closes it again; shows the
// result and some values on the main frame's status row.
void run_dialog(int main_frame, int status_row);
// Shows a small box with the program's name until a key is pressed.
void about_box();

}  // namespace tuishow
