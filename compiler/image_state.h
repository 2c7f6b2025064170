// What a compilation builds up: the image header, the extension block buffers, the level
// records of every key, the DEF default and the settings that later key lines depend on.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "core/image_layout.h"

namespace ktbc {

// Level value, level mask and attributes of a key line, a hot key or the DEF default.
struct LevelTriple {
    uint8_t value = 0;
    uint8_t mask = 0;
    uint8_t attributes = 0;
};

// The level of a key line before its signs: content on key press, no attributes.
inline constexpr LevelTriple kDefaultLevel = {0x00, image::kLevelBreak, 0x00};

// One level record of a key; its content holds no zero byte.
struct LevelRecord {
    uint8_t value = 0;
    uint8_t mask = 0;
    uint8_t attributes = 0;
    std::vector<uint8_t> content;
};

// The level records of one key in chain order (mask descending, then value ascending), each
// under its level_order key; one record per mask and value.
using KeyList = std::map<uint16_t, LevelRecord>;

// The place of a level in a key's chain: masks descending, values ascending within a mask.
inline uint16_t level_order(uint8_t mask, uint8_t value) {
    return static_cast<uint16_t>((0xFF - mask) << 8 | value);
}

// An extension block before layout: `length` data bytes.
struct BlockBuffer {
    uint8_t length = 0;
    std::array<uint8_t, 256> data{};
};

inline constexpr int kBlockCount = 6;  // types 1-6; blocks[i - 1] is type i
inline constexpr int kDefaultCapacity = 8000;
inline constexpr int kSmallCapacity = 6400;

// Block 1 data bytes.
inline constexpr int kModelByte = 0;
inline constexpr int kDeviceModeLow = 1;
inline constexpr int kDeviceModeHigh = 2;
inline constexpr int kSlowOutputByte = 3;

struct ImageState {
    std::array<uint8_t, image::kHeaderSize> header{};
    std::array<BlockBuffer, kBlockCount> blocks{};
    std::array<KeyList, image::kKeyCount> keys;  // records per key number
    LevelTriple def = kDefaultLevel;
    uint8_t language = 0;    // conversion language of later key lines
    uint8_t shift_lock = 0;  // 1 = shift lock, 0 = caps lock
    int type = 1;            // keyboard type of later key positions
    int capacity = kDefaultCapacity;

    BlockBuffer& block(int type_number) { return blocks[type_number - 1]; }
    const BlockBuffer& block(int type_number) const { return blocks[type_number - 1]; }
};

// Puts the state back to its start values: default header, block 1 and 2 defaults, no keys.
void reset_image(ImageState& s);

// Inserts `record` into the list of `key` in chain order. A record with the same mask and
// value is replaced; returns true in that case.
bool insert_record(ImageState& s, int key, LevelRecord record);

}  // namespace ktbc
