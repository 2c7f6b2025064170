// Test helper: builds key-table images byte by byte, so that tests can state odd layouts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/image_layout.h"

struct TestImage {
    std::vector<uint8_t> b;

    TestImage() : b(image::kHeaderSize, 0) {
        for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(image::kMagic[i]);
    }
    void set16(int at, int v) { image::put16(&b[at], static_cast<uint16_t>(v)); }
    void entry(int key, int v) { set16(image::kKeyTable + 2 * key, v); }
    // Appends a level record and returns its offset; `zero` adds the terminating zero byte.
    int record(int next, uint8_t value, uint8_t mask, uint8_t attributes,
               std::initializer_list<uint8_t> content, bool zero = true) {
        const int at = static_cast<int>(b.size());
        b.insert(b.end(), {0, 0, value, mask, attributes});
        set16(at, next);
        b.insert(b.end(), content);
        if (zero) b.push_back(0);
        return at;
    }
    // Appends a block whose next field is 0x012E and links `previous` (or the header) to it.
    int block(int previous, uint8_t type, std::initializer_list<uint8_t> data) {
        const int at = static_cast<int>(b.size());
        b.insert(b.end(), {0, 0, type, static_cast<uint8_t>(data.size() - 1)});
        b.insert(b.end(), data);
        set16(at, image::kChainEnd);
        set16(previous < 0 ? image::kBlockChain : previous, at);
        return at;
    }
};
