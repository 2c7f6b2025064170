// The ASCII convert table: its list window, entry dialog and text files.
#pragma once

namespace editor {

// The list window: one line per entry and one for a new entry; Del, Load, Save, Esc.
void show_convert_table();
// The entry dialog for entry `index` (0-19); 0 at once for 20 or more. Returns the key code
// that ended it.
int edit_convert_table(int index);
// Asks for a text file and loads it into the arrays; returns 1 when loaded.
int load_convert_file();
// Asks for a file name and saves the entries into it; returns 1 when saved.
int save_convert_file();

}  // namespace editor
