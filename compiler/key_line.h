// Key lines and hot keys: the attribute and level signs, the key-string items ("text", #n, %n)
// and their conversion into a key content.
#pragma once

#include <cstdint>
#include <vector>

#include "compiler/context.h"
#include "core/image_layout.h"

namespace ktbc {

// Content bytes of one key line at most.
inline constexpr int kMaxKeyContent = image::kMaxContent;

// Applies the signs at the scan position to `level`. The signs end at ':', a double quote or
// the end of the text; an unknown character is reported and the key strings start there.
// Returns false after an unknown attribute or level, which drops the rest of the line.
bool read_signs(Compiler& c, LevelTriple& level);

// Reads the key-string items from the scan position and converts them for a record with
// `level`. Faulty items and conversions are reported; the content holds what compiled.
std::vector<uint8_t> read_key_strings(Compiler& c, const LevelTriple& level);

// Compiles the rest of a key line for key number `key`: signs from the DEF default, key
// strings, and the new record in the key's list (with the duplicate warning).
void compile_key_line(Compiler& c, int key);

}  // namespace ktbc
