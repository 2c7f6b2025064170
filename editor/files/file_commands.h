// The File menu's commands and the questions around them: loading and saving key-table files,
// New, the keyboard transfers, Save Configuration and leaving the editor.
#pragma once

#include <string>
#include <string_view>

namespace editor {

// The file requester the commands use (file_requester; tests put their own in).
using FileChooser = const char* (*)(const char* pattern, const char* title, const char* action);
extern FileChooser file_chooser;

// The name chosen in the requester started on `pattern`, without padding blanks; empty when
// none was chosen (after Esc the requester hands its pattern back).
std::string choose_file_name(const char* pattern, const char* title, const char* action);
// True when the last path component of `name` has no extension.
bool lacks_extension(std::string_view name);
// True when no file `name` exists yet, or the user agrees to replace it (with its help text
// while asked).
bool may_overwrite(const std::string& name);

// Loads a key-table file: ".KTB" is added to a name without extension, at most 8192 bytes are
// read. Interactive, errors go to the error box; otherwise to the error output. The table in
// memory changes only when the file was read. True when loaded (it is then the current file).
bool load_table_file(std::string name, bool interactive);
// Saves the table, asking for the name with the requester (and before overwriting a file) when
// `with_requester` is set, else under the current name. The file is replaced only when the new
// one is complete. True when saved (it is then the current file).
bool save_table_file(bool with_requester);

// The commands; each returns when its dialogs are done.
void command_open();
void command_new();
void command_save();
void command_save_as();
void command_read_keytable();
void command_write_keytable();
void command_use_interface();
void command_save_configuration();
// The questions before leaving: save the modified table, then "Do you want to exit". True to
// leave.
bool confirm_leave();

}  // namespace editor
