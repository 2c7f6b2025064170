// Resetting the library's state between tests.
#include "testing/tui_reset.h"

#include "tui/frame.h"
#include "tui/frame_internal.h"
#include "tui/help.h"

namespace tui {

// Calls the reset functions in turn, then overwrites two globals, so values changed by one test do
// not reach the next.
void mouse_list_reset();
void key_wait_reset();
void console_bios_reset();

// TuiTest installs its fake clock and console before this call.
void reset_library() {
    frame_reset();
    mouse_list_reset();
    key_wait_reset();
    console_bios_reset();
    clear_help();
    colour_table = {0x1F, 0x1F, 0x17, 0x1C, 0x1F, 0x1F, 0x08, 0x0F, 0x70, 0x1E, 0x8C, 0x00};
    parameter = 0x00F4;
}

}  // namespace tui
