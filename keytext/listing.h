// The text of the table listings: the signs of a level record, the line of one record, the
// setup header that states the keyboard's settings as KTS statements, and the whole KTS
// listing, which ktbc compiles back into the same table. What the source language cannot
// state is written as a comment that says what is lost, and counted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/key_table.h"

namespace keytext {

// Longest record line shown for a content that no source line holds (as the key dialog shows
// it); a record line of key strings is as long as the line reader takes.
inline constexpr size_t kListingLineMax = 240;

// The level and attribute signs of a record ("-S-C-A/K/A", "+K/S/R").
std::string get_key_mask(const core::LevelRecord& record);

// The signs of a hot key: for each level bit of `mask` from 01 to 80 '+' or '-' by `value`
// and the level name.
std::string hotkey_signs(uint8_t value, uint8_t mask);

// The line of one record: the position name right-aligned in three columns, the signs, ": "
// and the key strings that compile back into the record's content: the text the key dialog
// shows where it converts back exactly, else texts and raw bytes ("%1EH"); in `input_mode` 1
// (Scancode) raw bytes first; an empty content has no key strings (the line ends at its
// colon). A content no source line holds is shown as text, cut at kListingLineMax characters.
std::string record_line(std::string_view position, const core::LevelRecord& record, int input_mode);

// The setup header for the listing of file `name` from the current settings; `lines` receives
// its number of lines. Settings the language cannot state come with a comment line.
std::string setup_header(std::string_view name, int& lines);

// The KTS listing of the current table: the setup header, then one line per record in key and
// chain order (a record no line gives back exactly is preceded or replaced by comments).
struct KtsListing {
    std::string text;
    int inexact = 0;  // records and settings that do not come back exactly
};
KtsListing kts_listing(std::string_view name, int input_mode);
// What the file listing says of its `inexact` count; empty when it is 0.
std::string inexact_note(int inexact);

}  // namespace keytext
