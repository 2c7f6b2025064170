// The picture of the current table as an SVG file beside it (List, SVG picture).
#pragma once

#include <string>
#include <string_view>

namespace editor {

// The picture's file for table `name`: the name with the extension .svg in the case of its
// letters.
std::string picture_file_name(std::string_view name);

// Draws the current table and writes the drawing to NAME.svg beside table `name`, asking
// first before an existing file is replaced; a table without a name yet gets one from the
// requester.
void write_picture_file(const char* name);

}  // namespace editor
