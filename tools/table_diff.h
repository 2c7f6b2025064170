// Differences between two key tables, key by key and level by level, plus settings and module
// strings, written in the key-name form of the source language.
#pragma once

#include <string>
#include <vector>

#include "core/table_snapshot.h"

namespace tools {

// One line per difference: settings first, then keys in key-number order and, within a key,
// levels in chain order. Key names and texts follow the type and language of each table.
std::vector<std::string> table_differences(const table::Snapshot& a, const table::Snapshot& b);

// Loads a table file: an image (it starts with the magic), or a source, compiled in memory;
// a .KTB file without the magic is refused. Returns false with `error` set when the file
// cannot be read, is refused, or the source has errors.
bool load_table(const std::string& path, table::Snapshot& table, std::vector<uint8_t>& image,
                std::string& error);

}  // namespace tools
