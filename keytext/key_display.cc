// Key-to-character display tables, derived once per language from the character-to-key table
// and the fixed strings.
#include "keytext/key_display.h"

#include <array>
#include <string>
#include <utility>

#include "core/settings.h"
#include "keytext/content_to_text.h"
#include "keytext/layout.h"

using namespace core;

namespace keytext {

namespace {

// Builds, on first use, a table of display strings and AltGr characters for every language and
// answers lookups from it. build inverts char_to_key by searching for the characters of each key,
// then lays the fixed strings over the result. key_display reads that table for keys below
// kCharKeys and searches kKeyLabels for the rest, while name_of adds the current language and the
// Space rule.
struct FixedKey {
    int language;
    int key;
    const char* level[3];
};
constexpr FixedKey kFixedKeys[] = {
#include "keytext/key_display.inc"
};

// Labels apply to all languages and levels alike.
struct KeyLabel {
    int key;
    std::string_view name;
};
constexpr KeyLabel kKeyLabels[] = {
#include "keytext/key_names_display.inc"
};

constexpr int kCharKeys = 56;  // keys 0-55 are shown per language
constexpr int kMaxKey = 129;

constexpr uint8_t kNoKey = 0xFF;

struct LanguageDisplay {
    std::array<std::array<std::string, 3>, kCharKeys> keys;
    std::array<uint8_t, 128> altgr{};
    // For each character, key * 3 + level of the first key 0-55 and level 0-2 (in that order)
    // whose display string is that one character; kNoKey when none is.
    std::array<uint8_t, 256> key_of_char;
};

LanguageDisplay build(int language) {
    LanguageDisplay d;
    // The lowest character of each make code without a dead key, unshifted (plain or lower
    // case) and shifted (shifted or upper case): one pass over the characters in order.
    std::array<int, 256> plain, shifted;
    std::array<uint8_t, 256> plain_class{};
    plain.fill(-1);
    shifted.fill(-1);
    for (int ch = 0; ch < 256; ++ch) {
        const KeyEntry e = char_to_key(language, static_cast<uint8_t>(ch));
        if (e.raw == 0 || e.dead() != 0) continue;
        const uint8_t cls = e.key_class();
        if ((cls == kPlain || cls == kLower) && plain[e.scan()] < 0) {
            plain[e.scan()] = ch;
            plain_class[e.scan()] = cls;
        } else if ((cls == kShifted || cls == kUpper) && shifted[e.scan()] < 0) {
            shifted[e.scan()] = ch;
        }
    }
    std::array<uint8_t, kCharKeys> scan_of{};
    for (int code = 1; code <= 0x58; ++code) {
        const int key = key_number(static_cast<uint8_t>(code));
        if (key > 0 && key < kCharKeys) scan_of[key] = static_cast<uint8_t>(code);
    }
    const bool shift_lock_language = default_shiftlock(language) != 0;
    for (int key = 1; key < kCharKeys; ++key) {
        const uint8_t code = scan_of[key];
        if (code == 0) continue;
        auto& s = d.keys[key];
        if (plain[code] >= 0) s[0] = std::string(1, static_cast<char>(plain[code]));
        if (shifted[code] >= 0) s[1] = std::string(1, static_cast<char>(shifted[code]));
        s[2] = shift_lock_language || plain_class[code] == kLower ? s[1] : s[0];
    }
    for (const FixedKey& f : kFixedKeys) {
        if (f.language != -1 && f.language != language) continue;
        for (int l = 0; l < 3; ++l) d.keys[f.key][l] = f.level[l];
    }
    for (int ch = 255; ch >= 0; --ch) {
        const KeyEntry e = char_to_key(language, static_cast<uint8_t>(ch));
        if (e.raw != 0 && e.key_class() == kAltGr && e.dead() == 0 && e.scan() < 128)
            d.altgr[e.scan()] = static_cast<uint8_t>(ch);
    }
    if (language == FR) d.altgr[0x1B] = '$';
    return d;
}

// The characters' keys, filled from the last key and level back so that the first wins.
void index_characters(LanguageDisplay& d) {
    d.key_of_char.fill(kNoKey);
    for (int k = kCharKeys - 1; k >= 0; --k) {
        for (int l = 2; l >= 0; --l) {
            const std::string& s = d.keys[k][l];
            if (s.size() == 1)
                d.key_of_char[static_cast<uint8_t>(s[0])] = static_cast<uint8_t>(k * 3 + l);
        }
    }
}

// Each language's table is built when it is first shown: a run mostly uses one.
template <int Language>
const LanguageDisplay& table_of() {
    static const LanguageDisplay table = [] {
        LanguageDisplay d = build(Language);
        index_characters(d);
        return d;
    }();
    return table;
}

template <int... Languages>
constexpr auto table_getters(std::integer_sequence<int, Languages...>) {
    return std::array{&table_of<Languages>...};
}

const LanguageDisplay& display(int language) {
    static constexpr auto kTables =
        table_getters(std::make_integer_sequence<int, kLanguageCount>{});
    return kTables[language]();
}

// The names of keys from kCharKeys on, by key number.
const std::array<std::string_view, kMaxKey + 1>& key_labels() {
    static const auto labels = [] {
        std::array<std::string_view, kMaxKey + 1> t{};
        // Filled backwards so that the first entry of a key wins.
        for (size_t i = std::size(kKeyLabels); i-- > 0;) {
            const KeyLabel& k = kKeyLabels[i];
            if (k.key >= kCharKeys && k.key <= kMaxKey) t[static_cast<size_t>(k.key)] = k.name;
        }
        return t;
    }();
    return labels;
}

}  // namespace

std::string_view key_display(int language, int key, int level) {
    if (language < 0 || language >= kLanguageCount || key < 0 || key > kMaxKey || level < 0 ||
        level > 2)
        return {};
    if (key < kCharKeys) return display(language).keys[key][level];
    return key_labels()[static_cast<size_t>(key)];
}

bool key_of_char(int language, char ch, int& key, int& level) {
    if (language < 0 || language >= kLanguageCount) return false;
    const uint8_t at = display(language).key_of_char[static_cast<uint8_t>(ch)];
    if (at == kNoKey) return false;
    key = at / 3;
    level = at % 3;
    return true;
}

uint8_t altgr_char(int language, uint8_t code) {
    if (language < 0 || language >= kLanguageCount || code >= 128) return 0;
    return display(language).altgr[code];
}

std::string_view name_of(int key, int level) {
    if (key == 61 && (level != 0 || keytext::keyb_ctrl_or_alt())) return "{Space}";
    return keytext::key_display(language, key, level);
}

// Without a prefix 0x48 is the keypad key {N8}; the {Up} key needs key_number with its extended
// argument.
std::string_view get_key_name(uint8_t code) {
    return name_of(keytext::key_number(code), 0);
}

}  // namespace keytext
