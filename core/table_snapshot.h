// A key table and its settings as plain values: what the image reader makes of an image, kept
// apart from the editor's globals so that two tables can be held and compared at once.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/image_layout.h"

namespace table {

// One level record of a key.
struct Record {
    uint8_t mask = 0;
    uint8_t value = 0;
    uint8_t attributes = 0;
    std::vector<uint8_t> content;
    friend bool operator==(const Record&, const Record&) = default;
};

struct Snapshot {
    std::array<std::vector<Record>, image::kKeyCount> keys;  // chain order per key number
    uint8_t language = 0;
    uint8_t shift_lock = 0;
    uint8_t interface = 0;      // configuration byte bits 0-2
    uint8_t serial_format = 0;  // header byte 5
    std::array<uint8_t, 4> sound{};
    std::array<uint8_t, 6> hotkeys{};
    int model = -1;  // model byte of block 1; -1 when the image states none
    uint16_t device_mode = 0;
    uint8_t slow_output = 0;
    uint8_t typematic = 0;
    std::string int_init;  // block strings up to their zero byte
    std::string ext_init;
    std::string bad_read;
    std::string ascii_conversion;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// Reads `image` as the editor loads a file (every key and setting) and returns the result.
// Uses the global key table and settings for it and leaves them cleared at their start values.
Snapshot read_snapshot(std::span<const uint8_t> image);

// The current key table and settings (the globals), left as they are.
Snapshot current_snapshot();

}  // namespace table
