// One key cap of a drawing: outline, legends fitted to the cap, attribute marks and the
// title with every level (a browser shows it on hover).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "svg/key_legends.h"
#include "svg/keyboard_layout.h"

namespace svg {

struct Cap {
    int key = 0;
    std::string name;  // position name
    Box box;
    std::string look = "cap";  // CSS class of the outline: cap, free, changed, added, removed
    std::string middle;        // the unmodified level's text
    std::string shift, ctrl, alt;
    std::string before;  // a text struck through above the middle (a difference's old text)
    std::string marks;   // "L T M"
    std::vector<std::string> title;
};

// A cap for a key of a table: its legends, marks and levels.
Cap table_cap(int key, std::string_view name, const Box& box, KeyLegends legends);

// Appends the cap as a group of class "key" with data-key and data-name.
void append_cap(std::string& out, const Cap& cap);

// The style sheet every drawing uses for its caps and texts.
extern const char* const kCapStyles;

}  // namespace svg
