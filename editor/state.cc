// The editor's own state.
#include "editor/state.h"

std::string current_file_name = "*.ktb";
uint16_t display_mem_info = 0;
int main_frame_handle = 0;

bool has_file_name() {
    return current_file_name.find_first_of("?*") == std::string::npos;
}

void reset_editor_state() {
    current_file_name = "*.ktb";
    display_mem_info = 0;
    main_frame_handle = 0;
}
