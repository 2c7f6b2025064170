// The records of the table as the listings count them, their lines, and the whole KTS text
// that the printer and the file listing write.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/key_table.h"

namespace editor {

// A record found by its number: its key and its place in the key's chain.
struct ListedRecord {
    const core::LevelRecord* record = nullptr;  // null when the number is past the last record
    int key = -1;
    int place = -1;
};

// Number of level records over all keys.
int count_records();
// Record `number` (0-based) when the keys are walked from 0 to 141, each chain from its head.
ListedRecord find_record(int number);
// Calls `visit` for every record in listing order.
void for_each_record(const std::function<void(const ListedRecord&)>& visit);
// The listing line of a record in the current input mode.
std::string record_listing_line(const ListedRecord& found);
// The listing line of record `number` (empty past the last).
std::string listing_line(int number);
// The listing line cut to `width` characters, ".." in its last two columns when it was longer.
std::string cut_line(std::string line, size_t width);

// `name` with its extension (after the last '.' of its last component) replaced by `extension`
// in the case of the name's letters (upper case when they are all capitals).
std::string with_extension_of(std::string_view name, std::string_view extension);
// `name` with its extension replaced by ".kts" in the case of its letters.
std::string kts_file_name(std::string_view name);

}  // namespace editor
