// Position layouts: plain matrix types number keys row by row; the types with a position
// table map runs of columns to key numbers.
#include "core/key_position.h"

#include "core/image_layout.h"

namespace keypos {
namespace {

// Last row letter, last column and row stride of a type; stride 0 marks a table type.
struct MatrixShape {
    char last_row;
    int columns;
    int stride;
};
constexpr std::array<MatrixShape, kTypeCount> kShapes = {{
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
constexpr int kTypeCedar = 2;
constexpr int kLastModel = 9;

std::span<const Run> runs_of(int type) {
    if (type == kTypeCedar) return kCedarRuns;
    return kDogwoodRuns;
}

Name make_name(char row, int column) {
    return {row, static_cast<char>('0' + column / 10), static_cast<char>('0' + column % 10), 0};
}

}  // namespace

int key_at(int type, char row, int column) {
    if (type < 0 || type >= kTypeCount) return -1;
    const MatrixShape& shape = kShapes[type];
    if (row < 'A' || row > shape.last_row || column < 1 || column > shape.columns) return -1;
    if (shape.stride != 0) return (row - 'A') * shape.stride + column - 1;
    for (const Run& r : runs_of(type)) {
        if (r.row == row && column >= r.first_column && column <= r.last_column)
            return r.first_key + column - r.first_column;
    }
    return -1;
}

int module_key(std::string_view name) {
    // Asked for every key line: the first letter rules out most names before a comparison.
    for (size_t i = 0; i < image::kModuleKeyNames.size(); ++i) {
        const std::string_view module = image::kModuleKeyNames[i];
        if (!name.empty() && name[0] == module[0] && name == module)
            return image::kFirstModuleKey + static_cast<int>(i);
    }
    return -1;
}

Name name_of(int type, int key) {
    Name name{};
    if (key >= image::kFirstModuleKey && key < image::kKeyCount) {
        const std::string_view module = image::kModuleKeyNames[key - image::kFirstModuleKey];
        for (size_t i = 0; i < module.size() && i < 3; ++i) name[i] = module[i];
        return name;
    }
    if (type < 0 || type >= kTypeCount || key < 0 || key >= image::kMatrixKeys) return name;
    const MatrixShape& shape = kShapes[type];
    if (shape.stride != 0) {
        const char row = static_cast<char>('A' + key / shape.stride);
        const int column = key % shape.stride + 1;
        return key_at(type, row, column) == key ? make_name(row, column) : name;
    }
    for (const Run& r : runs_of(type)) {
        const int last_key = r.first_key + r.last_column - r.first_column;
        if (key >= r.first_key && key <= last_key)
            return make_name(r.row, r.first_column + key - r.first_key);
    }
    return name;
}

int type_of_model(int model) {
    return model == kLastModel ? kTypeHazel : model;
}

}  // namespace keypos
