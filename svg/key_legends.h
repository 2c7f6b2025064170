// What a drawing writes on a key: the texts of its unmodified, Shift, Ctrl and Alt levels as
// the key dialog shows them, every level for the key's title, and its attribute marks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/table_snapshot.h"

namespace svg {

struct KeyLegends {
    bool assigned = false;
    // UTF-8 texts at full length; empty when the key has no such level.
    std::string normal, shift, ctrl, alt;
    // One line per level record in chain order: "Shift: A".
    std::vector<std::string> levels;
    bool key_led = false;     // a level depends on the key's LED
    bool typematic = false;   // a level repeats while held
    bool make_break = false;  // a level sends make and break codes
};

// The legends of key `key` (0-141) of `table`, in the table's language and lock mode.
KeyLegends key_legends(const table::Snapshot& table, int key);

// The text of one level record as the key dialog shows it, in UTF-8.
std::string record_text(const table::Snapshot& table, const table::Record& record);

// The level of a record in words: "normal", "Shift", "Ctrl+Alt", "any level", with the locks
// and the key LED it requires and "release" for a break level.
std::string level_words(uint8_t mask, uint8_t value);

// Hot key 0 or 1 of `table`: its modifiers and key ("Ctrl {SysRq}").
std::string hotkey_text(const table::Snapshot& table, int n);

// "US, caps lock"
std::string language_text(const table::Snapshot& table);

}  // namespace svg
