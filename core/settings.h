// The editor's single global settings that travel with the key table, with their start-up values.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace core {

extern uint8_t modified;      // table or settings changed since the last load, save or New
extern uint8_t language;      // keyboard language 0-7: US GR FR UK SG SF IT SP
extern uint8_t shift_lock;    // 1 = shift lock, 0 = caps lock
extern uint8_t expert_mode;   // free level definitions in the dialogs
extern uint8_t input_mode;    // 0 key names, 1 scan codes, 2 characters
extern uint16_t matrix_size;  // model index 0-9 in the low byte
extern std::array<uint8_t, 2> interface;        // AT/XT/RS232, serial data format
extern std::array<uint8_t, 4> sound_parameter;  // click volume/duration, alarm volume/duration
extern std::array<uint8_t, 6> hotkey;           // two hot keys: value, mask, scan code
extern uint16_t default_device_mode;
extern uint16_t slow_output_speed;
extern uint8_t default_repeat;
extern std::array<uint8_t, 42> barcode_params_string;     // zero-terminated
extern std::array<uint8_t, 42> barcode_init_string;       // zero-terminated
extern std::array<uint8_t, 241> msr_bad_read_string;      // zero-terminated
extern std::array<uint8_t, 256> ascii_conversion_string;  // zero-terminated
// State of the Defaults menu, as the configuration file keeps it: the proposed level as a
// digit "1"-"6", then the ticks Keyclick, Repeat, Protect, Slow output, MakeBreak, Restore,
// each "X" (on) or a blank (off).
extern std::array<uint8_t, 7> defaults_info;

// The text of a zero-terminated settings string: up to its first zero, at most its size less
// the terminator.
std::string_view c_string(std::span<const uint8_t> s);
// Stores `text` (up to a zero in it) into a zero-terminated settings string, cut to leave room
// for the terminator; the rest of the string is zeroed.
void set_c_string(std::span<uint8_t> s, std::string_view text);

// Puts every setting above back to its start-up value.
void reset_settings();
// Sets `sound_parameter` to its start-up value.
void init_sound();
// Sets `hotkey` to its start-up value.
void init_hotkeys();

}  // namespace core
