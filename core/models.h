// The ten keyboard models: names, EEPROM capacity, default table and alphanumeric block.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace core {

// Built-in default images.
enum class DefaultImage : uint8_t { General, Cedar, Dogwood, Hazel };

struct KeyboardModel {
    std::string_view name;  // as the Matrix size dialog lists it
    int capacity;           // EEPROM bytes, magic included
    DefaultImage defaults;  // image that New and Add default key assignment install
    bool own_defaults;      // the model has a default key assignment of its own
    int alpha_keys;         // keys 0 .. alpha_keys-1 form the alphanumeric block (0: none)
    std::array<int, 4> alpha_untested;  // keys of that block that need not be assigned (-1: none)
};

inline constexpr int kModelCount = 10;
inline constexpr int kModelCedar = 2;
inline constexpr int kModelDogwood = 3;
inline constexpr int kModelHazel = 7;
inline constexpr int kModelLarch = 9;

// Indexed by `matrix_size`.
inline constexpr std::array<KeyboardModel, kModelCount> kModels = {{
    {"Alder", 8192, DefaultImage::General, false, 0, {-1, -1, -1, -1}},
    {"Birch", 8192, DefaultImage::General, false, 0, {-1, -1, -1, -1}},
    {"Cedar", 8192, DefaultImage::Cedar, true, 62, {-1, -1, -1, -1}},
    {"Dogwood", 8192, DefaultImage::Dogwood, true, 66, {5, 20, 35, 50}},
    {"Elm", 8192, DefaultImage::General, false, 0, {-1, -1, -1, -1}},
    {"Fir", 6400, DefaultImage::General, false, 0, {-1, -1, -1, -1}},
    {"Gum", 6400, DefaultImage::General, false, 0, {-1, -1, -1, -1}},
    {"Hazel", 6400, DefaultImage::Hazel, true, 0, {-1, -1, -1, -1}},
    {"Ivy", 6400, DefaultImage::General, false, 0, {-1, -1, -1, -1}},
    {"Larch", 6400, DefaultImage::Hazel, true, 0, {-1, -1, -1, -1}},
}};

// The model of a matrix size (its low byte); out-of-range values give model 1.
const KeyboardModel& model_of(uint16_t matrix_size);
// The current model (`matrix_size`).
const KeyboardModel& current_model();
// EEPROM capacity of a model index: 6400 for models 5 to 9, else 8192.
int ktb_capacity(uint16_t matrix_size);

}  // namespace core
