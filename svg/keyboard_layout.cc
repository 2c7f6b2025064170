// The picture's frame rows and columns turned into millimetres. A label of n characters at
// column c covers the cells c - 0.5 to c + n + 0.5 less a gap, so that caps drawn one blank apart
// on the picture touch but for the gap. Rows: the module lines (frame rows 2 to 4) are lower
// than key rows, the rule under them (row 5) and key rows the model leaves empty lower still.
#include "svg/keyboard_layout.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "core/picture_layout.h"
#include "core/picture_table.h"
#include "svg/svg_text.h"

namespace svg {
namespace {

constexpr double kKeyStep = 19.05;  // one key step, in mm
constexpr double kGap = 1.0;        // between two caps
constexpr double kModuleRow = 0.8 * kKeyStep;
constexpr double kRuleRow = 0.5 * kKeyStep;
constexpr double kCaptionSize = 3.4;  // font size of the module captions

constexpr double kEmptyRow = 0.4 * kKeyStep;
constexpr int kRows = 16;

// Top and height of each frame row: a key row without keys on the model (between the module
// lines and the keys, or between two blocks of rows) keeps a narrow gap.
struct Rows {
    std::array<double, kRows + 1> top{};
    double height(int row) const {
        return top[static_cast<size_t>(row) + 1] - top[static_cast<size_t>(row)];
    }
};

Rows rows_of(const picture::PictureKeys& keys) {
    std::array<bool, kRows> used{};
    for (const picture::PictureKey& k : keys)
        if (k.on_picture() && k.row < kRows) used[k.row] = true;
    Rows r;
    for (int row = 0; row < kRows; ++row) {
        const double h = row < picture::kModuleFirstRow   ? 0
                         : row <= 4                       ? kModuleRow
                         : row == 5                       ? kRuleRow
                         : used[static_cast<size_t>(row)] ? kKeyStep
                                                          : kEmptyRow;
        r.top[static_cast<size_t>(row) + 1] = r.top[static_cast<size_t>(row)] + h;
    }
    return r;
}

// Arms of a box-drawing character of code page 437 (up, down, left, right).
struct Arms {
    uint8_t ch;
    bool up, down, left, right;
};
constexpr Arms kBoxArms[] = {
    {0xB3, true, true, false, false},  // │
    {0xC4, false, false, true, true},  // ─
    {0xC3, true, true, false, true},   // ├
    {0xB4, true, true, true, false},   // ┤
    {0xC1, true, false, true, true},   // ┴
    {0xC2, false, true, true, true},   // ┬
    {0xC5, true, true, true, true},    // ┼
};

const Arms* arms_of(uint8_t ch) {
    for (const Arms& a : kBoxArms)
        if (a.ch == ch) return &a;
    return nullptr;
}

void add_module_lines(KeyboardLayout& l, const Rows& rows, double column_width) {
    const int indent = picture::kFrames[l.model].module_indent;
    for (size_t line = 0; line < picture::kModuleLines.size(); ++line) {
        const std::string_view text = picture::kModuleLines[line];
        const int row = picture::kModuleFirstRow + static_cast<int>(line);
        const double top = rows.top[static_cast<size_t>(row)], height = rows.height(row);
        const double middle = top + height / 2;
        for (size_t i = 0; i < text.size();) {
            const auto ch = static_cast<uint8_t>(text[i]);
            const double left = (indent + static_cast<double>(i)) * column_width;
            if (const Arms* a = arms_of(ch)) {
                const double cx = left + column_width / 2;
                if (a->up) l.rules.push_back({cx, top, cx, middle});
                if (a->down) l.rules.push_back({cx, middle, cx, top + height});
                if (a->left) l.rules.push_back({left, middle, cx, middle});
                if (a->right) l.rules.push_back({cx, middle, left + column_width, middle});
                ++i;
                continue;
            }
            if (ch == ' ') {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < text.size() && text[end] != ' ' && !arms_of(text[end])) ++end;
            const std::string_view word = text.substr(i, end - i);
            if (keypos::module_key(word) < 0)
                l.captions.push_back({left, middle + kCaptionSize * 0.35, utf8_from_cp437(word)});
            i = end;
        }
    }
}

KeyboardLayout build(int model) {
    KeyboardLayout l;
    l.model = model;
    const picture::PictureKeys& keys = picture::picture_keys(model);
    // One key step is four columns where the labels are the names, three where caps are drawn.
    const bool drawn = !picture::key_layout(model).caps.empty();
    const double column_width = kKeyStep / (drawn ? 3 : picture::kNameStep);
    const Rows rows = rows_of(keys);
    for (int key = 0; key < image::kKeyCount; ++key) {
        const picture::PictureKey& k = keys[static_cast<size_t>(key)];
        l.names[static_cast<size_t>(key)] = k.name;
        if (!k.on_picture() || k.row == 0 || k.row >= kRows) continue;
        const double n = static_cast<double>(std::strlen(k.label()));
        Box& b = l.keys[static_cast<size_t>(key)];
        b.x = (k.column - 0.5) * column_width + kGap / 2;
        b.w = (n + 1) * column_width - kGap;
        b.y = rows.top[k.row] + kGap / 2;
        b.h = rows.height(k.row) - kGap;
    }
    add_module_lines(l, rows, column_width);

    // Move everything to (0, 0).
    double left = std::numeric_limits<double>::max(), right = 0, bottom = 0;
    for (const Box& b : l.keys) {
        if (b.empty()) continue;
        left = std::min(left, b.x), right = std::max(right, b.x + b.w);
        bottom = std::max(bottom, b.y + b.h);
    }
    for (const Rule& r : l.rules) left = std::min(left, r.x1), right = std::max(right, r.x2);
    for (Box& b : l.keys)
        if (!b.empty()) b.x -= left;
    for (Rule& r : l.rules) r.x1 -= left, r.x2 -= left;
    for (Caption& c : l.captions) c.x -= left;
    l.width = right - left;
    l.height = bottom;
    return l;
}

}  // namespace

const KeyboardLayout& keyboard_layout(int model) {
    static const std::array<KeyboardLayout, picture::kModels> layouts = [] {
        std::array<KeyboardLayout, picture::kModels> t;
        for (int m = 0; m < picture::kModels; ++m) t[static_cast<size_t>(m)] = build(m);
        return t;
    }();
    return layouts[static_cast<size_t>(drawing_model(model))];
}

int drawing_model(int table_model) {
    return table_model >= 0 && table_model < picture::kModels ? table_model : 1;
}

}  // namespace svg
