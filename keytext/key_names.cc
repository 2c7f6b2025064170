// Lookup in the key-name tables.
#include "keytext/key_names.h"

#include <array>

namespace keytext {
namespace {

// Searches two constant tables for exact names, so callers must upper-case first. find_key_name
// yields an index for key_name_entry, which does no range check: its -1 must not be passed on.
constexpr KeyName kKeyNames[] = {
#include "keytext/key_names.inc"
};

struct AsciiName {
    std::string_view name;
    uint8_t byte;
};
constexpr AsciiName kAsciiNames[] = {
#include "keytext/ascii_names.inc"
};

}  // namespace

// A hash of a name for the table of names.
constexpr size_t name_hash(std::string_view name) {
    size_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

int find_key_name(std::string_view upper_name) {
    // Looked up for every name in every text converted: an open-addressing table of the
    // indexes plus one (0 free), each name at the first free slot from its hash on. The first
    // entry of a name is the one entered.
    constexpr size_t kSlots = 512;
    static_assert(std::size(kKeyNames) < kSlots / 2);
    static const auto slots = [] {
        std::array<uint16_t, kSlots> t{};
        for (size_t i = 0; i < std::size(kKeyNames); ++i) {
            size_t at = name_hash(kKeyNames[i].name) % kSlots;
            while (t[at] != 0 && kKeyNames[t[at] - 1].name != kKeyNames[i].name)
                at = (at + 1) % kSlots;
            if (t[at] == 0) t[at] = static_cast<uint16_t>(i + 1);
        }
        return t;
    }();
    for (size_t at = name_hash(upper_name) % kSlots; slots[at] != 0; at = (at + 1) % kSlots)
        if (kKeyNames[slots[at] - 1].name == upper_name) return slots[at] - 1;
    return -1;
}

const KeyName& key_name_entry(int index) {
    return kKeyNames[index];
}

int key_name_count() {
    return static_cast<int>(std::size(kKeyNames));
}

int find_ascii_name(std::string_view upper_name) {
    for (const AsciiName& a : kAsciiNames)
        if (a.name == upper_name) return a.byte;
    return -1;
}

}  // namespace keytext
