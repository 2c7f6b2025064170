// The Edit Key dialog: one key's levels shown one at a time, in the simple or the expert form.
#pragma once

namespace editor {

// Runs the dialog on key `key` (0-141) from level place `place` (0-based; the level count
// means "New level") until it goes back to the picture: Esc, the close box, a position that
// names no key, or any other code that ends the form. Returns that code.
int edit_key(int key, int place = 0);

struct LevelForm;
// True when the dialog may store its assignment. When the text shown left part of the content
// out and it was edited, the user is asked first: storing it drops what the text did not show.
bool may_store_assignment(const LevelForm& form);
struct StoredLevel;
// True when the level cannot be stored (too long, or giving no key code), after saying why.
bool refuse_level(const StoredLevel& level);

// Help numbers of the dialog.
inline constexpr int kHelpEditKey = 2100;
inline constexpr int kHelpEditModuleString = 2110;

}  // namespace editor
