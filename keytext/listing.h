// The text of the table listings: the signs of a level record, the line of one record, and the
// setup header that states the keyboard's settings as KTS statements, so that a listing file
// compiles back with ktbc.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/key_table.h"

namespace keytext {

// Longest record line; the file listing writes it whole.
inline constexpr size_t kListingLineMax = 240;

// The level and attribute signs of a record ("-S-C-A/K/A", "+K/S/R").
std::string get_key_maske(const LevelRecord& record);

// The signs of a hot key: for each level bit of `mask` from 01 to 80 '+' or '-' by `value`
// and the level name.
std::string hotkey_signs(uint8_t value, uint8_t mask);

// The content of a record as the listing writes it between its quotes, for `input_mode` 0 and
// 2 (text, double quotes escaped) or 1 (every byte as "{\xNN}").
std::string listing_content(const LevelRecord& record, int input_mode);

// The line of one record: the position name right-aligned in three columns, the signs, ": "
// and the quoted content; in input mode 1 one blank follows. At most kListingLineMax
// characters.
std::string record_line(std::string_view position, const LevelRecord& record, int input_mode);

// The setup header for the listing of file `name` from the current settings; `lines` receives
// its number of lines (19, or 18 when the interface is none of AT, XT and RS232).
std::string setup_header(std::string_view name, int& lines);

}  // namespace keytext
