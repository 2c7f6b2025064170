// Copies the key table and settings out of the globals, the current ones or those the editor's
// reader makes of an image.
#include "core/table_snapshot.h"

#include <cstring>

#include "core/image_reader.h"
#include "core/key_table.h"
#include "core/settings.h"

using namespace core;

namespace table {
namespace {

// Hides core::c_string in this file. It scans all N bytes, so a full array without a zero gives N
// characters, and it returns a copy that outlasts a reset of the globals.
template <size_t N>
std::string c_string(const std::array<uint8_t, N>& a) {
    return std::string(reinterpret_cast<const char*>(a.data()),
                       ::strnlen(reinterpret_cast<const char*>(a.data()), N));
}

}  // namespace

Snapshot current_snapshot() {
    Snapshot s;
    for (int k = 0; k < image::kKeyCount; ++k) {
        for (const LevelRecord* r = key_assignments[k].get(); r; r = r->next.get()) {
            const std::span<const uint8_t> c = content_of(*r);
            // Copies the content bytes, since read_snapshot clears the table before handing the
            // snapshot on.
            s.keys[k].push_back({r->mask, r->value, r->attributes, {c.begin(), c.end()}});
        }
    }
    s.language = language;
    s.shift_lock = shift_lock;
    s.interface = interface[0];
    s.serial_format = interface[1];
    s.sound = sound_parameter;
    s.hotkeys = hotkey;
    const uint8_t model = matrix_size & 0xFF;
    s.model = model == image::kModelNotStated ? -1 : model;
    s.device_mode = default_device_mode;
    // Keeps the low byte only: 0x0102 becomes 2, so speeds differing just in the high byte compare
    // equal.
    s.slow_output = static_cast<uint8_t>(slow_output_speed);
    s.typematic = default_repeat;
    s.int_init = c_string(barcode_params_string);
    s.ext_init = c_string(barcode_init_string);
    s.bad_read = c_string(msr_bad_read_string);
    s.ascii_conversion = c_string(ascii_conversion_string);
    return s;
}

Snapshot read_snapshot(std::span<const uint8_t> data) {
    // Starts from an empty table and start-up settings, so whatever the image does not set shows
    // its start value, not the previous table's.
    clear_table();
    reset_settings();
    // Must follow reset_settings, which sets model 1; in the other order an image without a model
    // would report 1 instead of -1.
    matrix_size = image::kModelNotStated;  // stays so when the image states no model
    load_table_from_image(data, kReadAll);
    Snapshot s = current_snapshot();
    clear_table();
    reset_settings();
    return s;
}

}  // namespace table
