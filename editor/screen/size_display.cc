// The free-byte count of the image in the status row, and the boxes for a table that grows
// too large for the keyboard's EEPROM.
#include <cstdint>

#include "core/image_writer.h"
#include "core/models.h"
#include "core/settings.h"
#include "editor/screen/messages.h"
#include "editor/screen/size_display.h"
#include "editor/state.h"
#include "editor/undo.h"
#include "tui/frame.h"
#include "tui/print.h"

using namespace core;

using namespace tui;

namespace editor {

namespace {
constexpr int kFreeColumn = 68, kStatusColour = 23;
}  // namespace

namespace {
void print_free_bytes(int size, int capacity) {
    follow_file_state();
    if (main_frame_handle == 0 || !frame_open(main_frame_handle)) return;
    const int row = frame_descriptors[main_frame_handle].height;
    const uint32_t cursor = locate(main_frame_handle, row, kFreeColumn);
    _printch(main_frame_handle, kStatusColour, "Free: %4d%s", capacity - size,
             modified ? " *" : "  ");
    locate(main_frame_handle, static_cast<int>(cursor & 0xFFFF), static_cast<int>(cursor >> 16));
}
}  // namespace

void show_free_bytes() {
    const int current = frame_handle;
    print_free_bytes(ktb_table_size(), ktb_capacity(matrix_size));
    if (frame_open(current)) {
        frame_handle = current;
        place_hardware_cursor(current);
    }
}

void check_ktb_size(int flag) {
    const int current = frame_handle;
    const int size = ktb_table_size();
    const int capacity = ktb_capacity(matrix_size);
    print_free_bytes(size, capacity);
    switch (ktb_size_status(size, capacity, flag == 1)) {
        case SizeStatus::TooLarge:
            show_error("KTB table too large to fit into the EEPROM.");
            break;
        case SizeStatus::LowSpace:
            show_warning("Warning: Less than 40 bytes free.");
            break;
        case SizeStatus::Fits:
            break;
    }
    if (frame_open(current)) {
        frame_handle = current;
        place_hardware_cursor(current);
    }
}

}  // namespace editor
