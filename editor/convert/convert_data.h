// The ASCII convert table as the editor works on it: the entries unpacked from the stored
// string, packing them back, and the text file form of a table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace editor {

inline constexpr int kConvertEntries = 20;
inline constexpr int kConvertCodes = 8;

// Character codes of the entries.
extern std::array<uint8_t, kConvertEntries> convert_chars;
// Per entry: the count, then up to eight scan codes. An entry exists while its first scan code
// is not 0.
extern std::array<std::array<uint8_t, kConvertCodes + 1>, kConvertEntries> convert_codes;

// Unpacks `ascii_conversion_string` into the arrays; returns the number of entries. A string whose
// counts do not fit it is emptied and gives no entries.
int unpack_convert_table();
// Packs the entries into `ascii_conversion_string` (zero-filled behind them); returns their number.
// Entries without scan codes or with character 0 cannot be stored and are left out.
int pack_convert_table();
// Number of entries in the arrays (up to the first one that does not exist).
int convert_entry_count();
// Removes entry `index`; the entries behind it move up.
void delete_convert_entry(int index);

// The text file of the current entries: "ASCII(41) = 2A 1E " and a line end per entry.
std::string convert_file_text();
// Reads a text file into the arrays, replacing every entry. Returns 0, or the number of the
// first line that is not an entry (the arrays are then unchanged). Blank lines are skipped; a
// line without scan codes gives no entry; more than eight codes or twenty entries are ignored.
int read_convert_file_text(std::string_view text);

// The code list of the entry dialog, "1E 2A 00 30": one or two hex digits per group, groups
// separated by blanks, ending at any other character; the codes before the first 00.
int parse_scan_code_text(std::string_view text, std::array<uint8_t, kConvertCodes>& codes);

}  // namespace editor
