// The image writer: lays out a key-table image from a key table and its settings, as the
// editor saves and sends it, and measures the image the current table would give.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/key_table.h"

namespace core {

// The settings an image carries besides its keys.
struct ImageSettings {
    uint8_t config = 0;         // byte 4: interface, lock mode, language
    uint8_t serial_format = 0;  // byte 5
    std::array<uint8_t, 4> sound{};
    std::array<uint8_t, 6> hotkey{};
    uint8_t model = 0;  // block 1
    uint16_t device_mode = 0;
    uint8_t slow_output = 0;
    uint8_t typematic = 0x2C;           // block 2 only when it differs from 0x2C
    std::string_view int_init;          // block 3 when not empty
    std::string_view ext_init;          // block 4 when not empty
    std::string_view bad_read;          // block 5 when not empty
    std::string_view ascii_conversion;  // block 6 when not empty
    bool short_model_block = false;     // block 1 in its older 2-byte form
};

// The settings of the current global state.
ImageSettings current_image_settings();

// Lays out the image of `table` with `settings` into `out` and returns its size in bytes, magic
// included. Bytes that fall beyond `out` are not written: the image is complete only when the
// result is not larger than out.size() (an empty `out` just measures).
int layout_image(const KeyTable& table, const ImageSettings& settings, std::span<uint8_t> out);

// Builds the image of the current table and settings into `out`, which must be zero-filled;
// returns the image size (see layout_image for a buffer that is too small).
int build_image(std::span<uint8_t> out);

// Size of the image the current table would give.
int ktb_table_size();

// How an image size stands against the model's capacity.
enum class SizeStatus { Fits, LowSpace, TooLarge };
// TooLarge when size > capacity; LowSpace when fewer than 40 bytes stay free and `warn` is set.
SizeStatus ktb_size_status(int size, int capacity, bool warn);

}  // namespace core
