// The settings dialogs of the Edit and Configuration menus. Each returns the key code that
// ended its form.
#pragma once

namespace editor {

int edit_input_mode();
int edit_matrix_size();
int edit_keyb_language();
int edit_sound();
int edit_interface();
int edit_hotkey(int which);  // 0 or 1
int edit_repeat_delay();
int edit_slow_output_speed();
int edit_special_flags();

}  // namespace editor
