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

// The same lines, each with the key it concerns (-1 for a setting).
struct Difference {
    int key = -1;
    std::string text;
};
std::vector<Difference> differences(const table::Snapshot& a, const table::Snapshot& b);

}  // namespace tools
