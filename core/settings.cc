// Storage and start-up values of the global settings.
#include "core/settings.h"

#include <algorithm>
#include <cstring>

namespace core {

uint8_t modified;
uint8_t language;
uint8_t shift_lock;
uint8_t expert_mode;
uint8_t input_mode;
uint16_t matrix_size;
std::array<uint8_t, 2> interface;
std::array<uint8_t, 4> sound_parameter;
std::array<uint8_t, 6> hotkey;
uint16_t default_device_mode;
uint16_t slow_output_speed;
uint8_t default_repeat;
std::array<uint8_t, 42> barcode_params_string;
std::array<uint8_t, 42> barcode_init_string;
std::array<uint8_t, 241> msr_bad_read_string;
std::array<uint8_t, 256> ascii_conversion_string;
std::array<uint8_t, 7> defaults_info;

void init_sound() {
    sound_parameter = {0x55, 0x02, 0xFF, 0x14};
}

void init_hotkeys() {
    hotkey = {0x00, 0x04, 0x54, 0x04, 0x04, 0x54};
}

// Besides start-up, read_snapshot calls this before and after reading an image, so a setting left
// out here would carry its value from one table into the next.
void reset_settings() {
    modified = 0;
    language = 0;
    shift_lock = 0;
    expert_mode = 0;
    input_mode = 0;
    matrix_size = 1;
    interface = {0, 0};
    init_sound();
    init_hotkeys();
    default_device_mode = 0x00BF;
    slow_output_speed = 0;
    default_repeat = 0x2C;
    barcode_params_string = {};
    barcode_init_string = {};
    msr_bad_read_string = {};
    ascii_conversion_string = {};
    // Level 1 proposed, with Keyclick and Restore ticked.
    defaults_info = {'1', 'X', ' ', ' ', ' ', ' ', 'X'};
}

std::string_view c_string(std::span<const uint8_t> s) {
    // Without this check, size() - 1 would wrap round to a huge length for an empty span.
    if (s.empty()) return {};
    const char* p = reinterpret_cast<const char*>(s.data());
    // The last byte is not examined, so 42 bytes give at most 41 characters even without a zero.
    // The view points into `s` and changes with it.
    return {p, strnlen(p, s.size() - 1)};
}

void set_c_string(std::span<uint8_t> s, std::string_view text) {
    // Zeroing first supplies the terminator and clears the tail of a longer old text; `text` must
    // therefore not point into `s`.
    std::fill(s.begin(), s.end(), uint8_t{0});
    // Writing i + 1 < size, not i < size - 1, keeps an empty span from wrapping.
    for (size_t i = 0; i < text.size() && i + 1 < s.size() && text[i]; ++i) {
        s[i] = static_cast<uint8_t>(text[i]);
    }
}

namespace {
// The settings hold their start-up values before main runs.
const bool initialised = (reset_settings(), true);
}  // namespace

}  // namespace core
