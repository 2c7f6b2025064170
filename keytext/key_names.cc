// Lookup in the key-name tables.
#include "keytext/key_names.h"

#include <algorithm>
#include <array>

namespace keytext {
namespace {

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
    // Looked up for every name in every text converted: the indexes sorted by name (the
    // first of equal names first), searched by halves.
    static const auto sorted = [] {
        std::array<uint16_t, std::size(kKeyNames)> t;
        for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<uint16_t>(i);
        std::stable_sort(t.begin(), t.end(), [](uint16_t a, uint16_t b) {
            return kKeyNames[a].name < kKeyNames[b].name;
        });
        return t;
    }();
    const auto at = std::lower_bound(
        sorted.begin(), sorted.end(), upper_name,
        [](uint16_t i, std::string_view name) { return kKeyNames[i].name < name; });
    if (at == sorted.end() || kKeyNames[*at].name != upper_name) return -1;
    return *at;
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
