// The listings of the table: on the screen (with editing), on the printer, into a KTS file.
#pragma once

namespace editor {

void show_listing();
void print_listing(const char* name);
void write_listing_file(const char* name);

}  // namespace editor
