// The help file: reading and unscrambling it into numbered entries, and the lookups.
#include "tui/help.h"

#include <cstdio>
#include <deque>
#include <string>

#include "platform/files.h"
#include "tui/help_scramble.h"

namespace tui {

// May point into the text of an entry, so it must not outlive the entry list.
const char* help_reference = nullptr;

namespace {

// The flag tells an entry without index text from one whose index text is empty.
struct Entry {
    uint16_t number = 0;
    bool has_index = false;
    std::string index;
    std::string text;
};
std::deque<Entry> entries;  // file order; references stay valid as entries are added

// A longer line is taken in pieces of this size, with no newline added between them.
constexpr size_t kMaxLine = 1024;

}  // namespace

void clear_help() {
    entries.clear();
    // Reset together with the entries, whose strings it may point into.
    help_reference = nullptr;
}

void read_help_file(const char* file_name) {
    if (!file_name) return;
    // DOS names are case-insensitive: "KTBEDIT.HLP" finds ktbedit.hlp.
    std::FILE* f = platform::fopen_dos(file_name, "rb");
    if (!f) return;
    read_help_stream(f);
    std::fclose(f);
}

// Adds to the entries already there. Every byte passes through one scrambler in file order,
// carriage returns included, before it is examined.
void read_help_stream(std::FILE* f) {
    HelpScrambler scrambler;
    std::string line;
    bool ended = false;  // the line ended with LF (rather than by length or end of file)
    Entry* current = nullptr;
    auto take_line = [&]() {
        // A header such as "###1000:Files" starts entry 1000 with index text "Files". Lines before
        // the first header are dropped.
        if (line.compare(0, 3, "###") == 0) {
            Entry e;
            size_t i = 3;
            unsigned value = 0;
            while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
                // Numbers wrap at 16 bits: 65537 becomes 1.
                value = (value * 10 + static_cast<unsigned>(line[i] - '0')) & 0xFFFF;
                ++i;
            }
            e.number = static_cast<uint16_t>(value);
            const size_t colon = line.find(':');
            if (colon != std::string::npos) {
                e.has_index = true;
                e.index = line.substr(colon + 1);
            }
            entries.push_back(std::move(e));
            current = &entries.back();
        } else if (current) {
            current->text += line;
            if (ended) current->text += '\n';
        }
        line.clear();
        ended = false;
    };
    int c;
    while ((c = std::fgetc(f)) != EOF) {
        const uint8_t b = scrambler.apply(static_cast<uint8_t>(c));
        if (b == '\r') continue;
        if (b == '\n') {
            ended = true;
            take_line();
            continue;
        }
        line += static_cast<char>(b);
        if (line.size() == kMaxLine) take_line();
    }
    // Takes a last line that has no line feed.
    if (!line.empty()) take_line();
}

// The first entry in file order wins when a number occurs twice. The pointer is valid until the
// list is cleared.
const char* get_help_text(int number) {
    for (const Entry& e : entries) {
        if (e.number == number) return e.text.c_str();
    }
    return number == 6200 ? nullptr : "No help available.";
}

const char* get_help_index_text(int number) {
    for (const Entry& e : entries) {
        // Null means either no such entry or a header without a colon.
        if (e.number == number) return e.has_index ? e.index.c_str() : nullptr;
    }
    return nullptr;
}

}  // namespace tui
