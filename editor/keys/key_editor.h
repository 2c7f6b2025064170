// The key editor: the Edit Key dialog on keys and module strings, the Modify Key dialog of
// one level, copying and swapping keys.
#pragma once

namespace editor {

// 0: pick keys on the keyboard picture; 1: pick module strings in the module dialog. Returns
// the code that ended it (Esc 1097 or close box 990).
int edit_string(int mode);
// The Modify Key dialog for level place `level` (0-based) of key `key`; the last dialog result.
int edit_one_string(int key, int level);
// 1 = copy, 0 = swap; returns 1 when the table changed.
int copy_keys_command(int copy);

}  // namespace editor
