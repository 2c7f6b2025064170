// Key-to-character display tables: the strings with which a key is shown on each level, for
// keys 1-55 per language and by name for the others.
#pragma once

#include <cstdint>
#include <string_view>

namespace keytext {

// Display string of key number `key` on `level` (0 normal, 1 Shift, 2 lock) in the current
// language (global `language`). Key 61 (Space) reads "{Space}" instead of a blank when the
// level is not 0 or when Ctrl or Alt is held in the state of scan2ascii.
std::string_view name_of(int key, int level);

// name_of on level 0 for the key of make code `code` (without E0 prefix).
std::string_view get_key_name(uint8_t code);

// Display string of `key` on `level` in `language`, without the Space rule of name_of.
std::string_view key_display(int language, int key, int level);

// The first key 0-55 and level 0-2 (in that order) whose display string in `language` is the
// one character `ch`; false when there is none.
bool key_of_char(int language, char ch, int& key, int& level);

// The character that make code `code` produces with AltGr in `language` (0 for none).
uint8_t altgr_char(int language, uint8_t code);

}  // namespace keytext
