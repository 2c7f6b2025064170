// The image reader: turns a key-table image into the key table and the global settings.
#pragma once

#include <cstdint>
#include <span>

namespace core {

// What load_table_from_image reads.
enum ReadFlags : int {
    kReadKeys = 0x01,      // key pointer table and level records
    kReadSettings = 0x02,  // header settings and extension blocks
    kReadLanguage = 0x04,  // with kReadSettings: language and lock mode from byte 4
    kReadModel = 0x08,     // with kReadSettings: the model from block 1
    kReadMerge = 0x10,     // keep the table; read only keys that are unassigned in it
    kReadAll = 0x0F,       // loading a file or reading the keyboard
};

// Reads `count` bytes of an image into the key table and settings as `flags` select. Never
// reads beyond `count`; bytes the image lacks count as zero. Returns 1 when a short entry was
// loaded or the settings were read, else 0.
int load_table_from_image(const uint8_t* data, int count, int flags);
inline int load_table_from_image(std::span<const uint8_t> data, int flags) {
    return load_table_from_image(data.data(), static_cast<int>(data.size()), flags);
}

// Offset of the first extension block of `type`, or -1 when there is none. `lowest_record` is
// the lowest level-record offset of the image: at 302 or below the image has no block chain.
int find_block(std::span<const uint8_t> data, uint8_t type, int lowest_record = 304);

}  // namespace core
