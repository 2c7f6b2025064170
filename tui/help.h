// The help system: numbered texts from the scrambled help file, the help viewer and the help
// index.
#pragma once

#include <cstdint>
#include <cstdio>

namespace tui {

// The text F1 shows (null: F1 does nothing).
extern const char* help_reference;

// Reads a help file into the entry list. A file that cannot be read leaves the list as far as
// it got; nothing is reported.
void read_help_file(const char* file_name);
// Reads the scrambled entries of an open help file from its current position to its end.
void read_help_stream(std::FILE* f);
// The text of an entry; "No help available." when there is none (null for 6200).
const char* get_help_text(int number);
// The index text of an entry, or null.
const char* get_help_index_text(int number);
// Shows `help_reference` in the help viewer (nothing when null or the viewer is open).
void show_help();
// Shows text 6200, or 1000 when there is none.
void show_help_overview();
// Runs the help index.
void show_help_index();
// Empties the entry list (for tests and for reading another file).
void clear_help();

}  // namespace tui
