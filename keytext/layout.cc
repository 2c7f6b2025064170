// Character-to-key tables, dead keys and key numbers, built once from the data files.
#include "keytext/layout.h"

#include <array>

namespace keytext {
namespace {

// One row of the character table. `entry` packs the scan code in bits 0-7, the modifier class in
// bits 8-11 and the dead-key index in bits 12-15: 0x021E is scan code 1E with class 2 (Shift) and
// no dead key.
struct CharEntry {
    uint8_t language;
    uint8_t ch;
    uint16_t entry;
};
constexpr CharEntry kCharEntries[] = {
#include "keytext/char_to_key.inc"
};

struct DeadEntry {
    uint8_t language;
    uint8_t index;
    uint8_t key_class;
    uint8_t code;
};
constexpr DeadEntry kDeadEntries[] = {
#include "keytext/dead_keys.inc"
};

struct KeyNumberEntry {
    uint8_t extended;
    uint8_t code;
    uint8_t key;
};
constexpr KeyNumberEntry kKeyNumbers[] = {
#include "keytext/key_numbers.inc"
};

using CharTable = std::array<uint16_t, 256>;

// Every language starts as a copy of US and then takes its own differences.
const std::array<CharTable, kLanguageCount>& char_tables() {
    static const auto tables = [] {
        std::array<CharTable, kLanguageCount> t{};
        // Two passes over the rows, so US is complete before it is copied whatever the order of
        // the data file.
        for (const CharEntry& e : kCharEntries)
            if (e.language == US) t[US][e.ch] = e.entry;
        for (int l = 1; l < kLanguageCount; ++l) t[l] = t[US];
        // A row with entry 0 takes away a key inherited from US; of two rows for one character the
        // later wins.
        for (const CharEntry& e : kCharEntries)
            if (e.language != US) t[e.language][e.ch] = e.entry;
        return t;
    }();
    return tables;
}

const std::array<std::array<uint8_t, 128>, 2>& key_number_table() {
    static const auto table = [] {
        // Codes without a row stay 0, which key_number returns as "no key". Rows must keep
        // `extended` to 0 or 1 and `code` below 128, as neither is checked here.
        std::array<std::array<uint8_t, 128>, 2> t{};
        for (const KeyNumberEntry& e : kKeyNumbers) t[e.extended][e.code] = e.key;
        return t;
    }();
    return table;
}

// Indexed by Language, so the order must follow that enum.
constexpr std::string_view kLanguageNames[kLanguageCount] = {"US", "GR", "FR", "UK",
                                                             "SG", "SF", "IT", "SP"};

}  // namespace

std::string_view language_name(int language) {
    if (language < 0 || language >= kLanguageCount) return {};
    return kLanguageNames[language];
}

uint8_t default_shiftlock(int language) {
    return language == GR || language == FR ? 1 : 0;
}

KeyEntry char_to_key(int language, uint8_t ch) {
    if (language < 0 || language >= kLanguageCount) return {0};
    return {char_tables()[language][ch]};
}

DeadKey dead_key(int language, int index) {
    // Looked up for every content byte shown: a table by language and index.
    constexpr int kIndexes = 8;
    static const auto table = [] {
        std::array<std::array<DeadKey, kIndexes>, kLanguageCount> t{};
        for (const DeadEntry& e : kDeadEntries) {
            DeadKey& d = t[e.language][e.index];
            // A dead key takes at most two codes, in row order; further rows for the same language
            // and index are dropped, class included.
            if (d.count < 2) {
                d.key_class = e.key_class;
                d.codes[d.count++] = e.code;
            }
        }
        return t;
    }();
    if (language < 0 || language >= kLanguageCount || index < 0 || index >= kIndexes)
        return DeadKey{0, 0, {0, 0}};
    return table[language][index];
}

int key_number(uint8_t code, bool extended) {
    // Bit 7 is not masked off: 1E is looked up, but its break code 9E gives 0.
    if (code >= 128) return 0;
    return key_number_table()[extended ? 1 : 0][code];
}

}  // namespace keytext
