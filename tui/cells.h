// Direct cell output into a frame's save buffer for the form, field and menu drawing: a run of
// characters in one attribute, clipped to the frame, shown at once.
#pragma once

#include <cstdint>
#include <string_view>

#include "tui/frame.h"

namespace tui {

// Writes `text` at the 1-based (row, column) of frame `handle` in attribute `attr`; cells
// outside the frame are dropped. Returns the column after the text.
inline int put_cells(int handle, int row, int column, uint8_t attr, std::string_view text) {
    const FrameDescriptor& d = frame_descriptors[handle];
    if (row < 1 || row > d.height || text.empty()) return column + static_cast<int>(text.size());
    int first = -1, last = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        const int c = column + static_cast<int>(i);
        if (c < 1 || c > d.width) continue;
        frame_cell(handle, row, c) =
            static_cast<uint16_t>(static_cast<uint8_t>(text[i]) | (attr << 8));
        if (first < 0) first = c;
        last = c;
    }
    if (first > 0) refresh_frame_cells(handle, row, first, row, last);
    return column + static_cast<int>(text.size());
}

}  // namespace tui
