// Drawings of a whole keyboard: the picture of one table, and the picture of a table's
// differences from another.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/table_snapshot.h"

namespace svg {

// The picture of `table`: its model's keyboard with every key's legends at the key, the module
// strings on their caps in the module lines above, and around it the model, `file_name`,
// language and hot keys. A complete SVG document.
std::string keyboard_svg(const table::Snapshot& table, std::string_view file_name);

// One line of a table comparison and the key it concerns (-1: a setting).
struct Change {
    int key = -1;
    std::string text;
};

// The keyboard of `b` with every key that `changes` names highlighted: its text in `a` struck
// through above its text in `b`, keys only in `a` or only in `b` marked; the lines of
// `changes` in their order under the keyboard.
std::string difference_svg(const table::Snapshot& a, const table::Snapshot& b,
                           std::string_view name_a, std::string_view name_b,
                           std::span<const Change> changes);

}  // namespace svg
