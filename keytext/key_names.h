// The key names that brace groups of the text notation may hold, for scan-code content and for
// ASCII content.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace keytext {

// One key name: the modifier action run before its codes (0 none) and the codes emitted.
struct KeyName {
    std::string_view name;
    uint8_t action;
    uint8_t count;
    std::array<uint8_t, 6> codes;
};

// Index of the first entry that names a key rather than a modifier (NORMAL).
inline constexpr int kFirstKeyEntry = 30;
// Entries 0-9 are the modifiers; entry i + kMakeOffset is the MAKE form of modifier i.
inline constexpr int kMakeOffset = 10;

// Index of the entry whose name equals `upper_name` exactly, or -1.
int find_key_name(std::string_view upper_name);
// Entry `index` of the table (index from find_key_name).
const KeyName& key_name_entry(int index);
// Number of entries of the table.
int key_name_count();

// Byte stored for a name of an ASCII-content group (`upper_name` upper-cased), or -1.
int find_ascii_name(std::string_view upper_name);

}  // namespace keytext
