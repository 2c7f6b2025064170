// The editor's own state.
#include "editor/state.h"

namespace editor {

// Holds the editor's globals and derives from them the program's directory and base name and
// whether the table has a name yet.
std::string current_file_name = "*.ktb";
uint16_t display_mem_info = 0;
int main_frame_handle = 0;
int picture_key = 0;
std::string program_path = "KTBEDIT";

std::string program_directory() {
    const size_t slash = program_path.rfind('/');
    if (slash == std::string::npos) return ".";
    // For "/KTBEDIT" the cut would give an empty string, so the root is returned.
    return slash == 0 ? "/" : program_path.substr(0, slash);
}

std::string program_base_name() {
    const size_t slash = program_path.rfind('/');
    std::string base = slash == std::string::npos ? program_path : program_path.substr(slash + 1);
    const size_t dot = base.rfind('.');
    // A leading dot starts no extension: ".ktb" stays whole.
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    return base;
}

bool has_file_name() {
    return current_file_name.find_first_of("?*") == std::string::npos;
}

void reset_editor_state() {
    current_file_name = "*.ktb";
    display_mem_info = 0;
    main_frame_handle = 0;
    program_path = "KTBEDIT";
    picture_key = 0;
}

}  // namespace editor
