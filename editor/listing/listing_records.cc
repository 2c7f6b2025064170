// Record enumeration and the listing lines.
#include "editor/listing/listing_records.h"

#include "core/settings.h"
#include "editor/picture/picture.h"
#include "keytext/listing.h"

using namespace core;

namespace editor {

// Numbers the level records of the table by walking the keys in order and each chain from its
// head. Counting, visiting and finding by number have to keep to this same order, or a list row
// would open the wrong record.
int count_records() {
    int count = 0;
    for (const Chain& chain : key_assignments) count += count_levels(chain);
    return count;
}

void for_each_record(const std::function<void(const ListedRecord&)>& visit) {
    for (int key = 0; key < image::kKeyCount; ++key) {
        int place = 0;
        for (const LevelRecord* r = key_assignments[static_cast<size_t>(key)].get(); r;
             r = r->next.get(), ++place) {
            visit({r, key, place});
        }
    }
}

ListedRecord find_record(int number) {
    if (number < 0) return {};
    for (int key = 0; key < image::kKeyCount; ++key) {
        int place = 0;
        for (const LevelRecord* r = key_assignments[static_cast<size_t>(key)].get(); r;
             r = r->next.get(), ++place) {
            // Compares first, then counts down. With two records on key 5 and one on key 130,
            // number 2 passes both of the first and returns key 130, place 0.
            if (number-- == 0) return {r, key, place};
        }
    }
    return {};
}

std::string record_listing_line(const ListedRecord& found) {
    if (!found.record) return {};
    return keytext::record_line(number_to_key_pos(image::kKeyCodeBase + found.key), *found.record,
                                input_mode);
}

std::string listing_line(int number) {
    return record_listing_line(find_record(number));
}

std::string cut_line(std::string line, size_t width) {
    if (line.size() > width) {
        // Needs a width of at least 2, since the last two columns are overwritten.
        line.resize(width);
        line[width - 2] = '.';
        line[width - 1] = '.';
    }
    return line;
}

}  // namespace editor
