// Storage and start-up values of the global settings.
#include "core/settings.h"

#include <algorithm>
#include <cstring>

uint8_t modified;
uint8_t language;
uint8_t shiftlock;
uint8_t expert_mode;
uint8_t input_mode;
uint16_t matrix_size;
std::array<uint8_t, 2> interface;
std::array<uint8_t, 4> sound_parameter;
std::array<uint8_t, 6> hotkey;
uint16_t default_device_mode;
uint16_t slow_output_speed;
uint8_t default_repeat;
std::array<uint8_t, 42> intInitString;
std::array<uint8_t, 42> extInitString;
std::array<uint8_t, 241> MSR_BadReadString;
std::array<uint8_t, 256> ASCII_Conversion;
std::array<uint8_t, 7> defaults_info;

void Init_Sound() {
    sound_parameter = {0x55, 0x02, 0xFF, 0x14};
}

void Init_Hotkeys() {
    // Two triples of value, mask and scan code: (0x00, 0x04, 0x54) and (0x04, 0x04, 0x54).
    hotkey = {0x00, 0x04, 0x54, 0x04, 0x04, 0x54};
}

void reset_settings() {
    modified = 0;
    language = 0;
    shiftlock = 0;
    expert_mode = 0;
    input_mode = 0;
    // The same model that model_of falls back to for an index out of range.
    matrix_size = 1;
    interface = {0, 0};
    Init_Sound();
    Init_Hotkeys();
    default_device_mode = 0x00BF;
    slow_output_speed = 0;
    default_repeat = 0x2C;
    intInitString = {};
    extInitString = {};
    MSR_BadReadString = {};
    ASCII_Conversion = {};
    // Level 1 with Keyclick and Restore ticked, the other four off.
    defaults_info = {'1', 'X', ' ', ' ', ' ', ' ', 'X'};
}

std::string_view c_string(std::span<const uint8_t> s) {
    // For an empty span, the size less one below would wrap around to a huge length.
    if (s.empty()) return {};
    const char* p = reinterpret_cast<const char*>(s.data());
    // The view borrows the setting's bytes and changes with them.
    return {p, strnlen(p, s.size() - 1)};
}

void set_c_string(std::span<uint8_t> s, std::string_view text) {
    // Zeroing first supplies the terminator and removes the old tail, so `text` must not be a view
    // of `s` itself.
    std::fill(s.begin(), s.end(), uint8_t{0});
    // With five bytes, "abcdefg" stops after "abcd"; an empty span stores nothing.
    for (size_t i = 0; i < text.size() && i + 1 < s.size() && text[i]; ++i) {
        s[i] = static_cast<uint8_t>(text[i]);
    }
}

namespace {
// The settings hold their start-up values before main runs.
const bool initialised = (reset_settings(), true);
}  // namespace
