// The ASCII convert table: its list window, entry dialog and text files.
#pragma once

// The list window: one line per entry and one for a new entry; Del, Load, Save, Esc.
void Convert_Liste_to_Bildschirm();
// The entry dialog for entry `index` (0-19); 0 at once for 20 or more. Returns the key code
// that ended it.
int Edit_CONVERT_Table(int index);
// Asks for a text file and loads it into the arrays; returns 1 when loaded.
int Load_Convert_File();
// Asks for a file name and saves the entries into it; returns 1 when saved.
int Save_Convert_File();
