// Lookup in the key-name tables.
#include "keytext/key_names.h"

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

int find_key_name(std::string_view upper_name) {
    // The first of several equal names wins.
    for (size_t i = 0; i < std::size(kKeyNames); ++i)
        if (kKeyNames[i].name == upper_name) return static_cast<int>(i);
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
