// Where a drawing puts each key of a model, in millimetres: the editor's picture of the model
// scaled so that one key step is 19.05 mm, wide keys as wide as their caps on the picture, and
// the module lines above the keys with their captions and rules.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/image_layout.h"
#include "core/key_position.h"

namespace svg {

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0; }
};

struct Caption {
    double x, y;       // start of the baseline
    std::string text;  // UTF-8
};

struct Rule {
    double x1, y1, x2, y2;
};

struct KeyboardLayout {
    int model = 1;
    std::array<Box, image::kKeyCount> keys{};  // empty: the model has no such key
    std::array<keypos::Name, image::kKeyCount> names{};
    std::vector<Caption> captions;  // the words of the module lines
    std::vector<Rule> rules;        // their box-drawing lines
    double width = 0, height = 0;   // of everything, from (0, 0)
};

// The layout of model `model` (0-9; other values give model 1), made on first use.
const KeyboardLayout& keyboard_layout(int model);

// The model a drawing of a table uses: the table's, or model 1 when it states none.
int drawing_model(int table_model);

}  // namespace svg
