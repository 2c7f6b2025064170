// Position rules per keyboard type: plain matrix types number keys row by row; the types with
// a position table map runs of columns to key numbers.
#include "compiler/key_position.h"

#include <array>

#include "core/image_layout.h"

namespace ktbc {
namespace {

// Matrix types: last row letter, last column and row stride; stride 0 marks a table type.
struct MatrixShape {
    char last_row;
    int columns;
    int stride;
};
constexpr std::array<MatrixShape, 10> kShapes = {{
    {'G', 12, 16},  // ALD
    {'H', 16, 16},  // BIR
    {'F', 23, 0},   // CED
    {'H', 16, 0},   // DOG
    {'G', 17, 17},  // ELM
    {'E', 16, 16},  // FIR
    {'H', 16, 16},  // GUM
    {'H', 16, 0},   // HAZ
    {'G', 5, 16},   // IVY
    {'E', 5, 16},   // MAP
}};

// A run of columns of one row and the key number of its first column.
struct Run {
    char row;
    int first_column;
    int last_column;
    int first_key;
};
constexpr std::array<Run, 12> kCedarRuns = {{
    {'A', 1, 5, 0},
    {'A', 6, 13, 77},
    {'B', 1, 14, 5},
    {'B', 15, 22, 85},
    {'C', 1, 14, 19},
    {'C', 15, 22, 93},
    {'D', 1, 14, 33},
    {'D', 15, 22, 101},
    {'E', 1, 15, 47},
    {'E', 16, 23, 109},
    {'F', 1, 15, 62},
    {'F', 16, 23, 117},
}};
constexpr std::array<Run, 8> kDogwoodRuns = {{
    {'A', 1, 6, 0},
    {'B', 1, 15, 6},
    {'C', 1, 15, 21},
    {'D', 1, 15, 36},
    {'E', 1, 16, 51},
    {'F', 1, 16, 67},
    {'G', 1, 16, 83},
    {'H', 1, 16, 99},
}};
constexpr int kCedar = 2;

bool is_digit(char ch) {
    return ch >= '0' && ch <= '9';
}

// The column as a decimal number read from the second and third characters.
int column_of(std::string_view word) {
    if (!is_digit(word[1])) return 0;
    int column = word[1] - '0';
    if (is_digit(word[2])) column = column * 10 + word[2] - '0';
    return column;
}

template <size_t N>
int table_slot(const std::array<Run, N>& runs, char row, int column) {
    for (const Run& r : runs) {
        if (r.row == row && column >= r.first_column && column <= r.last_column)
            return r.first_key + column - r.first_column;
    }
    return -1;
}

}  // namespace

int key_slot(std::string_view word, int type) {
    if (word.size() != 3 || type < 0 || type >= static_cast<int>(kShapes.size())) return -1;
    for (size_t i = 0; i < image::kModuleKeyNames.size(); ++i) {
        if (word == image::kModuleKeyNames[i]) return image::kFirstModuleKey + static_cast<int>(i);
    }
    const char row = word[0];
    const int column = column_of(word);
    const MatrixShape& shape = kShapes[type];
    if (row < 'A' || row > shape.last_row || column < 1 || column > shape.columns) return -1;
    if (shape.stride == 0)
        return type == kCedar ? table_slot(kCedarRuns, row, column)
                              : table_slot(kDogwoodRuns, row, column);
    return (row - 'A') * shape.stride + column - 1;
}

}  // namespace ktbc
