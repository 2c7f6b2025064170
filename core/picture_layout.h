// The keyboard picture of each model, key by key: where each label stands, what it shows,
// the position name, and the key each arrow key leads to.
#pragma once

#include <array>
#include <cstdint>

#include "core/image_layout.h"
#include "core/key_position.h"

namespace picture {

struct PictureKey {
    uint8_t row = 0;            // frame row of the label (0: not on this model)
    uint8_t column = 0;         // frame column of the label
    const char* cap = nullptr;  // key-cap drawing, or null when the label is the name
    keypos::Name name{};        // position name; empty when the model has no such key
    uint8_t left = 0, right = 0, up = 0, down = 0;  // neighbours (a key itself: the edge)

    bool on_picture() const { return name[0] != 0; }
    const char* label() const { return cap ? cap : name.data(); }
};

using PictureKeys = std::array<PictureKey, image::kKeyCount>;

// The keys of a model (`matrix_size` 0-9; other values give model 1), built on first use.
const PictureKeys& picture_keys(int model);

}  // namespace picture
