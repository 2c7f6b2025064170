// The drawing data of the keyboard picture: the frame of each model, the module lines, and
// where the key caps of the models with drawn keys stand.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace picture {

inline constexpr int kModels = 10;

// The picture frame of a model.
struct FrameLayout {
    int column;         // screen column of the frame
    int width;          // columns, border included
    const char* title;  // CP437
    int module_indent;  // frame column where the module lines start
};
extern const std::array<FrameLayout, kModels> kFrames;

// Module lines on frame rows 2 to 5 (CP437 box drawing); the module-string names in them are
// the labels of keys 128-141.
inline constexpr int kModuleFirstRow = 2;
extern const std::array<std::string_view, 4> kModuleLines;

// A run of `count` equal key caps of one key row from `column` on, one blank between caps.
// The caps of a row, in the order given, are its positions 01, 02, ...
struct CapRun {
    char row;
    int column;
    int count;
    std::string_view cap;
};

// How a model draws its keys.
struct KeyLayout {
    std::span<const CapRun> caps;  // empty: the label is the position name
    std::array<int, 8> rows;       // frame row of each row letter A-H (0: none)
};
// The key layout of a model (`matrix_size` 0-9).
const KeyLayout& key_layout(int model);

// Frame column of a named label in column n: 3 + 4 x (n - 1).
inline constexpr int kNameFirstColumn = 3;
inline constexpr int kNameStep = 4;

}  // namespace picture
