// Key texts for drawings: each record through the key dialog's conversion, picked by level.
#include "svg/key_legends.h"

#include <array>
#include <span>
#include <utility>

#include "core/image_layout.h"
#include "core/settings.h"
#include "keytext/content_to_text.h"
#include "keytext/layout.h"
#include "keytext/text_to_content.h"
#include "svg/svg_text.h"

using namespace core;

using namespace keytext;

namespace svg {
namespace {

using table::Record;
using table::Snapshot;

constexpr uint8_t kModifierBits = image::kLevelShift | image::kLevelCtrl | image::kLevelAlt |
                                  image::kLevelScroll | image::kLevelNumLock |
                                  image::kLevelCapsLock;
constexpr uint8_t kShiftCtrlAlt = image::kLevelShift | image::kLevelCtrl | image::kLevelAlt;
constexpr uint8_t kLocks = image::kLevelScroll | image::kLevelNumLock | image::kLevelCapsLock;

// The conversions read the language and lock mode from the settings: set them for one table
// and put the caller's back afterwards.
class TableLanguage {
  public:
    explicit TableLanguage(const Snapshot& t) : language_(language), shiftlock_(shift_lock) {
        language = t.language < keytext::kLanguageCount ? t.language : 0;
        shift_lock = t.shift_lock;
    }
    ~TableLanguage() {
        language = language_;
        shift_lock = shiftlock_;
    }
    TableLanguage(const TableLanguage&) = delete;
    TableLanguage& operator=(const TableLanguage&) = delete;

  private:
    uint8_t language_, shiftlock_;
};

std::string text_of(const Record& r) {
    if (r.attributes & image::kAttrCharacters)
        return utf8_from_cp437(bin_to_ascii_string(r.content));
    return utf8_from_cp437(bin2ascii(r.content, r.value & r.mask & kModifierBits));
}

// Which corner a make level belongs to: the Shift, Ctrl and Alt levels by the one modifier
// they require; anything else that requires none of them is the unmodified level.
enum Place { kNormal, kShift, kCtrl, kAlt, kNone };
Place place_of(const Record& r) {
    const uint8_t on = r.value & r.mask;
    if (on & image::kLevelBreak) return kNone;
    switch (on & kShiftCtrlAlt) {
        case 0:
            return kNormal;
        case image::kLevelShift:
            return kShift;
        case image::kLevelCtrl:
            return kCtrl;
        case image::kLevelAlt:
            return kAlt;
        default:
            return kNone;
    }
}

}  // namespace

std::string record_text(const Snapshot& table, const Record& record) {
    const TableLanguage set(table);
    return text_of(record);
}

std::string level_words(uint8_t mask, uint8_t value) {
    static constexpr std::array<std::pair<uint8_t, const char*>, 7> kWords = {{
        {image::kLevelShift, "Shift"},
        {image::kLevelCtrl, "Ctrl"},
        {image::kLevelAlt, "Alt"},
        {image::kLevelScroll, "Scroll Lock"},
        {image::kLevelNumLock, "Num Lock"},
        {image::kLevelCapsLock, "Caps Lock"},
        {image::kLevelKeyLed, "LED"},
    }};
    if (mask == 0) return "any level";
    std::string out;
    const uint8_t on = value & mask;
    for (const auto& [bit, word] : kWords) {
        if (!(on & bit)) continue;
        if (!out.empty()) out += '+';
        out += word;
    }
    if (out.empty()) out = "normal";
    if (on & image::kLevelBreak) out += " release";
    return out;
}

KeyLegends key_legends(const Snapshot& table, int key) {
    KeyLegends k;
    if (key < 0 || key >= image::kKeyCount) return k;
    const std::vector<Record>& records = table.keys[static_cast<size_t>(key)];
    if (records.empty()) return k;
    k.assigned = true;
    const TableLanguage set(table);
    // The first record of a place that requires no lock wins; one that requires a lock is
    // taken only when the place has nothing else.
    std::array<std::string*, 4> texts = {&k.normal, &k.shift, &k.ctrl, &k.alt};
    std::array<bool, 4> plain{};
    for (const Record& r : records) {
        const std::string text = text_of(r);
        k.levels.push_back(level_words(r.mask, r.value) + ": " + text);
        k.key_led |= (r.mask & image::kLevelKeyLed) != 0;
        k.typematic |= (r.attributes & image::kAttrAutorepeat) != 0;
        k.make_break |= (r.attributes & image::kAttrMakeBreak) != 0;
        const Place p = place_of(r);
        if (p == kNone) continue;
        const bool no_lock = (r.value & r.mask & kLocks) == 0;
        if (plain[p] || (!texts[p]->empty() && !no_lock)) continue;
        *texts[p] = text;
        plain[p] = no_lock;
    }
    return k;
}

std::string hotkey_text(const Snapshot& table, int n) {
    const uint8_t* h = table.hotkeys.data() + 3 * (n & 1);
    if (h[2] == 0) return "none";
    const uint8_t code[1] = {h[2]};
    std::string out;
    {
        const TableLanguage set(table);
        out = utf8_from_cp437(bin2ascii(code, 0));
    }
    const std::string mods = level_words(h[1] & kShiftCtrlAlt, h[0]);
    return mods == "normal" || mods == "any level" ? out : mods + " " + out;
}

std::string language_text(const Snapshot& table) {
    std::string name(keytext::language_name(table.language));
    if (name.empty()) name = number(table.language);
    return name + (table.shift_lock ? ", shift lock" : ", caps lock");
}

}  // namespace svg
