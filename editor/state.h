// The editor's own state besides the key table and its settings: the current file name, the
// main frame, the option flags of the command line.
#pragma once

#include <cstdint>
#include <string>

namespace editor {

// The current file name (at most 140 characters). Starts as "*.ktb"; a name holding "?" or
// "*" counts as no name yet.
extern std::string current_file_name;
// Option /!: show the heap line after every command.
extern uint16_t display_mem_info;
// Handle of the full-screen main frame (0 while it is not open).
extern int main_frame_handle;
// The key under the keyboard picture's bar, kept from one use of the picture to the next.
extern int picture_key;
// Path of the running program (its directory holds the help file and a configuration).
extern std::string program_path;

// The program's directory ("." when the path has none) and its base name without extension.
std::string program_directory();
std::string program_base_name();

// True when the current file name is a real name (holds neither "?" nor "*").
bool has_file_name();
// Puts the editor state above back to its start values (tests).
void reset_editor_state();

}  // namespace editor
