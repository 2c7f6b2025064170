// Reading a key-line position: the module-string names, or a row letter with a column read as
// a decimal number from the second and third characters (so "A1H" is the key A01).
#include "compiler/key_position.h"

#include "core/key_position.h"

namespace ktbc {
namespace {

bool is_digit(char ch) {
    return ch >= '0' && ch <= '9';
}

int column_of(std::string_view word) {
    if (!is_digit(word[1])) return 0;
    int column = word[1] - '0';
    if (is_digit(word[2])) column = column * 10 + word[2] - '0';
    return column;
}

}  // namespace

int key_slot(std::string_view word, int type) {
    if (word.size() != 3) return -1;
    const int module = keypos::module_key(word);
    if (module >= 0) return module;
    return keypos::key_at(type, word[0], column_of(word));
}

}  // namespace ktbc
