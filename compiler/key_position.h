// Key positions of key lines: the row letter and column of a matrix key on the current keyboard
// type, or the fixed name of a module string, turned into a key number.
#pragma once

#include <string_view>

namespace ktbc {

// Key number 0-141 named by the three-character statement word `word` on keyboard type `type`
// (0-9), or -1 when it names no key there.
int key_slot(std::string_view word, int type);

}  // namespace ktbc
