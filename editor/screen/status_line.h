// The main frame's status row (function-key line, current file name) and the heap line of /!.
#pragma once

namespace editor {

// The function-key line between commands, and the one shown while a command runs.
inline constexpr const char* kFullHelpLine =
    " ~F~1 Help  ~F~2 Save  ~F~3 Open  ~F~4 Edit  ~F~5 List";
inline constexpr const char* kShortHelpLine = " ~F~1 Help";

// Shows "| File: NAME |" in columns 46-66 of the status row (name and extension of the
// current file, at most 12 characters).
void show_file_name();
// With /! shows the free memory and the heap state in row 23.
void show_heap_line();

}  // namespace editor
