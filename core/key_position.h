// Position names of the keys on every keyboard type: a row letter (A = the bottom row) and a
// two-digit column on the type's key matrix, and the fixed names of the module strings. The
// compiler reads key lines with it and the editor names and draws keys with it.
#pragma once

#include <array>
#include <string_view>

namespace keypos {

// Keyboard types in the order of the compiler's TYPE codes: ALD, BIR, CED, DOG, ELM, FIR, GUM,
// HAZ, IVY, MAP.
inline constexpr int kTypeCount = 10;
inline constexpr int kTypeHazel = 7;

// A position name, zero-terminated ("A01", "M1H"); empty when there is none.
using Name = std::array<char, 4>;

// Key number (0-127) of row letter `row` and column `column` (1-based) on type `type`, or -1
// when the type has no key there.
int key_at(int type, char row, int column);
// Key number (128-141) of a module-string name, or -1.
int module_key(std::string_view name);
// Position name of key `key` (0-141) on type `type`; empty when the type has no such key.
Name name_of(int type, int key);
// The position type of an editor model (`matrix_size` 0-9): the model's own type, except
// that the last model uses the Hazel names.
int type_of_model(int model);

}  // namespace keypos
