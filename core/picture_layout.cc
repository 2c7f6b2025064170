// Builds the per-key picture table from the drawing data and the position names, and finds
// the neighbours.
//
// Neighbours: Left and Right go to the nearest label on the same frame row. Up and Down go to
// the nearest row in that direction that holds a label within reach (overlapping the key or
// at most two blank columns beside it), there to the label whose middle is nearest; when no
// row has one within reach, to the nearest label of the nearest row. So the module lines and
// the key rows form one picture: Up from the top key row reaches the module line above it,
// Down from a module line reaches the keys below. A key without a label leads back onto the
// picture: Left, Up and Down to the labelled key with the next lower number, Right to the one
// with the next higher number.
#include "core/picture_layout.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/picture_table.h"

namespace picture {
namespace {

int label_width(const PictureKey& k) {
    return static_cast<int>(std::strlen(k.label()));
}
int right_end(const PictureKey& k) {
    return k.column + label_width(k) - 1;
}

void place_modules(PictureKeys& keys, int model) {
    const int indent = kFrames[model].module_indent;
    for (int key = image::kFirstModuleKey; key < image::kKeyCount; ++key) {
        PictureKey& k = keys[key];
        const std::string_view name = k.name.data();
        for (size_t line = 0; line < kModuleLines.size(); ++line) {
            const size_t at = kModuleLines[line].find(name);
            if (at == std::string_view::npos) continue;
            k.row = static_cast<uint8_t>(kModuleFirstRow + line);
            k.column = static_cast<uint8_t>(indent + at);
            break;
        }
    }
}

void place_matrix_keys(PictureKeys& keys, int model) {
    const KeyLayout& layout = key_layout(model);
    const int type = keypos::type_of_model(model);
    if (layout.caps.empty()) {
        for (int key = 0; key < image::kMatrixKeys; ++key) {
            PictureKey& k = keys[key];
            if (!k.on_picture()) continue;
            const int column = (k.name[1] - '0') * 10 + (k.name[2] - '0');
            k.row = static_cast<uint8_t>(layout.rows[k.name[0] - 'A']);
            k.column = static_cast<uint8_t>(kNameFirstColumn + kNameStep * (column - 1));
        }
        return;
    }
    char row = 0;
    int position = 0;
    for (const CapRun& run : layout.caps) {
        if (run.row != row) row = run.row, position = 0;
        for (int i = 0; i < run.count; ++i) {
            const int key = keypos::key_at(type, row, ++position);
            if (key < 0) continue;
            PictureKey& k = keys[key];
            k.row = static_cast<uint8_t>(layout.rows[row - 'A']);
            k.column =
                static_cast<uint8_t>(run.column + i * (static_cast<int>(run.cap.size()) + 1));
            k.cap = run.cap.data();
        }
    }
}

// Nearest label on the same row, to the left (dir < 0) or right.
int side_neighbour(const PictureKeys& keys, int from, int dir) {
    const PictureKey& f = keys[from];
    int best = from, best_distance = 0;
    for (int key = 0; key < image::kKeyCount; ++key) {
        const PictureKey& k = keys[key];
        if (key == from || !k.on_picture() || k.row != f.row) continue;
        const int distance = dir < 0 ? f.column - right_end(k) : k.column - right_end(f);
        if (distance <= 0) continue;
        if (best == from || distance < best_distance) best = key, best_distance = distance;
    }
    return best;
}

// Blank columns between two labels; negative when they overlap.
int gap(const PictureKey& a, const PictureKey& b) {
    if (b.column > right_end(a)) return b.column - right_end(a) - 1;
    if (a.column > right_end(b)) return a.column - right_end(b) - 1;
    return -1;
}

constexpr int kReach = 2;

// Nearest label above (dir < 0) or below, as the header comment says.
int vertical_neighbour(const PictureKeys& keys, int from, int dir) {
    const PictureKey& f = keys[from];
    const int middle2 = f.column + right_end(f);  // twice the middle column
    // Pass 0 takes only labels within reach, pass 1 any label.
    for (int pass = 0; pass < 2; ++pass) {
        int best = from, best_rows = 0, best_offset = 0;
        for (int key = 0; key < image::kKeyCount; ++key) {
            const PictureKey& k = keys[key];
            if (!k.on_picture()) continue;
            const int rows = (k.row - f.row) * dir;
            if (rows <= 0 || (pass == 0 && gap(f, k) > kReach)) continue;
            const int offset = std::abs(k.column + right_end(k) - middle2);
            if (best == from || rows < best_rows || (rows == best_rows && offset < best_offset))
                best = key, best_rows = rows, best_offset = offset;
        }
        if (best != from) return best;
    }
    return from;
}

void link_neighbours(PictureKeys& keys) {
    for (int key = 0; key < image::kKeyCount; ++key) {
        PictureKey& k = keys[key];
        if (k.on_picture()) {
            k.left = static_cast<uint8_t>(side_neighbour(keys, key, -1));
            k.right = static_cast<uint8_t>(side_neighbour(keys, key, 1));
            k.up = static_cast<uint8_t>(vertical_neighbour(keys, key, -1));
            k.down = static_cast<uint8_t>(vertical_neighbour(keys, key, 1));
            continue;
        }
        int below = -1, above = -1;
        for (int j = key - 1; j >= 0 && below < 0; --j)
            if (keys[j].on_picture()) below = j;
        for (int j = key + 1; j < image::kKeyCount && above < 0; ++j)
            if (keys[j].on_picture()) above = j;
        if (below < 0) below = above;
        if (above < 0) above = below;
        k.left = k.up = k.down = static_cast<uint8_t>(below);
        k.right = static_cast<uint8_t>(above);
    }
}

PictureKeys build(int model) {
    PictureKeys keys;
    const int type = keypos::type_of_model(model);
    for (int key = 0; key < image::kKeyCount; ++key) keys[key].name = keypos::name_of(type, key);
    place_modules(keys, model);
    place_matrix_keys(keys, model);
    link_neighbours(keys);
    return keys;
}

}  // namespace

const PictureKeys& picture_keys(int model) {
    static const std::array<PictureKeys, kModels> table = [] {
        std::array<PictureKeys, kModels> t;
        for (int m = 0; m < kModels; ++m) t[m] = build(m);
        return t;
    }();
    return table[model >= 0 && model < kModels ? model : 1];
}

}  // namespace picture
