// Undo and redo (Ctrl+Z, Ctrl+Y on the main screen) of the changes to the key table and its
// settings. A step keeps the table as it was before one change, packed (core/table_state), so
// it never costs more than the table's image. The command loop records one step per command
// that changed the table, the key dialogs one per level stored or deleted; a record that finds
// nothing changed adds no step.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace editor {

// Steps kept; the oldest one goes when a new step would pass it.
inline constexpr int kUndoLimit = 200;

// Starts a new history on the current table (start-up, a file loaded, New), which is then
// what the file holds.
void undo_reset();
// The current table is what the file holds now (a save).
void undo_note_saved();
// Sets `modified`, the mark beside the free bytes, from one comparison: the table and its
// settings against the file's content as the last load, save or New left it. Commands never
// set the mark themselves; the command loop and the size display call this.
void follow_file_state();

// A command begins: the current table is the state before it. `name` names its steps
// ("Sound"); with `names_keys` a step that changed one or two keys adds their positions.
void undo_begin(std::string_view name, bool names_keys = false);
// Records what changed since undo_begin or the last record as one step, named `name` (the
// command's name when empty). A new step drops the steps that could be redone. Does nothing
// outside a command.
void undo_record(std::string_view name = {}, bool names_keys = false);
// Records the command's last step and ends it.
void undo_end();

// Puts the table back as it was before the last step (redo: after the next undone step) and
// sets `modified` unless the table is the saved state again. Returns the status message:
// "Undone: Copy key A05", "Nothing to undo".
std::string undo_step();
std::string redo_step();

// What the history holds (tests, benchmark): step counts, the bytes the steps take (packed
// tables, names and the step records) and the largest single step.
struct UndoFigures {
    int undo_steps = 0;
    int redo_steps = 0;
    size_t bytes = 0;
    size_t largest_step = 0;
};
UndoFigures undo_figures();

}  // namespace editor
