// Record enumeration, listing lines and the message frame of the listings.
#include "editor/listing_records.h"

#include <algorithm>

#include "core/settings.h"
#include "editor/messages.h"
#include "editor/picture.h"
#include "keytext/listing.h"
#include "tui/frame.h"
#include "tui/keys.h"
#include "tui/print.h"

// Numbers the level records by walking the keys in order and each key's chain from its head, so
// that a listing can address a record by one running number. Visiting and lookup must keep the
// same order. A number outside the table finds an empty record, which gives an empty line. The
// message frame stands apart: the handle from opening it is what the waiting call needs to draw
// its button and close the frame.
int count_records() {
    int count = 0;
    for (const Chain& chain : belegungstext) count += count_levels(chain);
    return count;
}

void for_each_record(const std::function<void(const ListedRecord&)>& visit) {
    for (int key = 0; key < image::kKeyCount; ++key) {
        int place = 0;
        for (const LevelRecord* r = belegungstext[static_cast<size_t>(key)].get(); r;
             r = r->next.get(), ++place) {
            visit({r, key, place});
        }
    }
}

ListedRecord find_record(int number) {
    if (number < 0) return {};
    for (int key = 0; key < image::kKeyCount; ++key) {
        int place = 0;
        for (const LevelRecord* r = belegungstext[static_cast<size_t>(key)].get(); r;
             r = r->next.get(), ++place) {
            // The number counts down across keys: with two records on key 0 and one on key 1,
            // number 2 stops at key 1, place 0.
            if (number-- == 0) return {r, key, place};
        }
    }
    return {};
}

std::string record_listing_line(const ListedRecord& found) {
    if (!found.record) return {};
    return keytext::record_line(NumberToKeyPos(image::kKeyCodeBase + found.key), *found.record,
                                input_mode);
}

std::string listing_line(int number) {
    return record_listing_line(find_record(number));
}

// Width must be at least 2, as the last two columns take the dots: "ABCDEFG" cut to 5 becomes
// "ABC..".
std::string cut_line(std::string line, size_t width) {
    if (line.size() > width) {
        line.resize(width);
        line[width - 2] = '.';
        line[width - 1] = '.';
    }
    return line;
}

int open_listing_message(const std::string& text) {
    tui::frame_init();
    const int screen_width = tui::fenster[0].width > 0 ? tui::fenster[0].width : 80;
    // A text of 20 characters gets a frame of 26 and starts in column 4; one of 100 on an
    // 80-column screen is cut to 76.
    const int width = std::min<int>(static_cast<int>(text.size()) + 6, screen_width);
    tui::FrameDescriptor d;
    d.height = 5;
    d.width = static_cast<uint8_t>(std::max(width, 12));
    d.text_attr = 0x1E;
    d.border_attr = 0x1F;
    d.flags = tui::kBorderSingle | tui::kCentre;
    const int handle = tui::_frame(tui::kOpOpen, &d, 0);
    const std::string shown = text.substr(0, static_cast<size_t>(std::max(d.width - 4, 0)));
    tui::locate(handle, 2, (d.width - static_cast<int>(shown.size())) / 2 + 1);
    tui::printl(handle, tui::kColText, shown.c_str());
    return handle;
}

void wait_listing_message(int handle) {
    setze_Maus_Taste(handle, 4, 0, " Ok ", tui::kKeyEnter);
    int key;
    do {
        key = tui::_taste(tui::kTastePlain, nullptr);
    } while (key != tui::kKeyEnter && key != tui::kKeyEsc && key != tui::kKeyTimeout &&
             key != tui::kKeyCloseBox);
    tui::frame(handle, tui::kOpClose, nullptr, 0);
}
