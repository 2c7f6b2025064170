// Test helper: fills the key table until its image has an exact size.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "core/image_writer.h"
#include "core/key_table.h"

namespace editor_test {

// Adds records to keys 0, 1, ... until the image is `size` bytes long (a record of n content
// bytes takes 6 + n, n = 1 to 240).
inline void fill_to(int size) {
    const std::basic_string<uint8_t> content(240, 0x1E);
    for (int key = 0, left = size - core::ktb_table_size(); left > 0; ++key) {
        const int n = left > 246 ? std::min(240, left - 6 - 7) : left - 6;
        core::chain_enqueue(
            core::key_assignments[key],
            core::make_record(0x8E, 0, 0, {content.data(), static_cast<size_t>(n)}));
        left -= 6 + n;
    }
}

}  // namespace editor_test
