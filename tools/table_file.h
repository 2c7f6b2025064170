// A table from a file for the tools that read tables: an image, or a source compiled in
// memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/table_snapshot.h"

namespace tools {

// Loads a table file: an image (it starts with the magic), or a source, compiled in memory;
// a .KTB file without the magic is refused. Returns false with `error` set when the file
// cannot be read, is refused, or the source has errors.
bool load_table(const std::string& path, table::Snapshot& table, std::vector<uint8_t>& image,
                std::string& error);

}  // namespace tools
