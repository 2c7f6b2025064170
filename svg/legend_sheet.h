// Legend sheets to print: one square per assigned key at true size with cut marks, the key's
// texts fitted to it, as many pages as the keys need. Each page is an SVG document of its own,
// of the paper's size.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/table_snapshot.h"

namespace svg {

struct Paper {
    std::string_view name;
    double width, height;  // mm
};
inline constexpr Paper kA4 = {"a4", 210, 297};
inline constexpr Paper kLetter = {"letter", 215.9, 279.4};

inline constexpr double kDefaultCapMm = 18;
inline constexpr double kSheetMargin = 10;  // mm from the paper's edge
inline constexpr double kCapGap = 6;        // mm between two squares, where the cut marks are

// Squares of `cap_mm` that fit across and down one page of `paper` (0 when none does).
int caps_across(const Paper& paper, double cap_mm);
int caps_down(const Paper& paper, double cap_mm);

// The pages for the assigned keys of `table` in key-number order, squares of `cap_mm`; an empty
// table gives one page that says so. Empty when not one square fits on the paper.
std::vector<std::string> legend_sheets(const table::Snapshot& table, std::string_view file_name,
                                       const Paper& paper, double cap_mm);

}  // namespace svg
