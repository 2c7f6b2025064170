// Key dialog values to and from level records.
#include "editor/keys/level_form.h"

#include <algorithm>
#include <cstring>

#include "core/settings.h"
#include "editor/keys/hex_content.h"
#include "editor/screen/field_text.h"
#include "keytext/content_to_text.h"
#include "keytext/text_to_content.h"

using namespace core;

using namespace keytext;

namespace editor {

namespace {

// Bits outside this set never reach the text conversions as held modifiers; level_modifiers()
// filters with it.
constexpr uint8_t kModifierBits = image::kLevelShift | image::kLevelCtrl | image::kLevelAlt |
                                  image::kLevelScroll | image::kLevelNumLock |
                                  image::kLevelCapsLock;

// Choice texts of the selectors (value buffers of choice lists; never written).
char kActiveChoices[] = "not active|  ignore  |  active  ";
char kOnOffChoices[] = "   off    |  ignore  |    on    ";
// A make event has the kLevelBreak bit clear, so "make" stands first, where the other lists have
// their off state. The middle choice takes the bit out of the mask, and the level then covers both
// events. All choices are 10 wide, so choice n starts at column n * 11, as place_selector()
// reckons.
char kKeyChoices[] = "   make   |make/break|  break   ";

// Selector positions of a new level on the Defaults menu levels 1-5 (Shift, Ctrl, Alt; the
// others stand at "ignore" except Key, which is "make" for levels 1-4).
constexpr std::array<std::array<int, 3>, 5> kDefaultSelectors = {{
    {kSelClear, kSelClear, kSelClear},
    {kSelSet, kSelClear, kSelClear},
    {kSelIgnore, kSelSet, kSelClear},
    {kSelIgnore, kSelIgnore, kSelSet},
    {kSelIgnore, kSelIgnore, kSelIgnore},
}};

}  // namespace

// The order matters: form_for_new_level() takes the first three entries as Shift, Ctrl and Alt,
// matching the columns of kDefaultSelectors, and the last one as Key.
const std::array<SelectorDef, kSelectorCount> kSelectors = {{
    {image::kLevelShift, kActiveChoices},
    {image::kLevelCtrl, kActiveChoices},
    {image::kLevelAlt, kActiveChoices},
    {image::kLevelScroll, kOnOffChoices},
    {image::kLevelNumLock, kOnOffChoices},
    {image::kLevelCapsLock, kOnOffChoices},
    {image::kLevelKeyLed, kOnOffChoices},
    {image::kLevelBreak, kKeyChoices},
}};

// A record marked as characters stays in that mode whatever input_mode says; other records follow
// the current setting.
int content_mode(uint8_t attributes) {
    return (attributes & image::kAttrCharacters) ? static_cast<int>(kModeChars) : input_mode;
}

uint8_t assignment_field_type(int mode) {
    switch (mode) {
        case kModeHex:
            return tui::kFieldHex;
        case kModeChars:
            return tui::kFieldAny;
        default:
            return tui::kFieldKeyText;
    }
}

// The modifier state a level holds for the conversions: its Shift, Ctrl, Alt and lock bits.
// The key LED (01, right Shift to the conversions) and the key event (80) are no modifiers.
static uint8_t level_modifiers(uint8_t mask, uint8_t value) {
    // A bit counts as held only if the mask tests it too: 8E/02 gives 02, while a value bit
    // outside the mask is dropped.
    return value & mask & kModifierBits;
}

std::string content_text(std::span<const uint8_t> content, int mode, uint8_t mask, uint8_t value) {
    switch (mode) {
        case kModeHex:
            return bin2hex(content);
        case kModeChars:
            return bin_to_ascii_string(content);
        default:
            return bin2ascii(content, level_modifiers(mask, value));
    }
}

// When the result is too long, `bytes` stays empty, so callers must look at too_long before they
// take empty bytes to mean that the text gave nothing.
ConvertedText text_content(std::string_view text, int mode, uint8_t modifiers, bool make_only) {
    // Room for twice the limit, so that a text that gives too much shows its true length
    // instead of being cut silently by the conversion.
    std::array<uint8_t, 2 * image::kMaxContent + 1> out{};
    constexpr int kSize = static_cast<int>(out.size());
    switch (mode) {
        case kModeHex:
            hex2bin(out, text);
            break;
        case kModeChars:
            ascii_string_to_bin(out.data(), text, kSize);
            break;
        default:
            text_to_scan_codes(out.data(), text, kSize, modifiers, make_only);
            break;
    }
    ConvertedText result;
    // The length runs to the first zero byte, which is why `out` starts zeroed. 121 letters typed
    // as make and break codes give 242, over the limit of 240.
    const size_t n = ::strnlen(reinterpret_cast<const char*>(out.data()), out.size());
    result.too_long = n > static_cast<size_t>(image::kMaxContent);
    if (!result.too_long) result.bytes.assign(out.begin(), out.begin() + n);
    return result;
}

// Sets a selector's position in its index text (clamped to 0-2).
static void set_selector_text(char* index_text, int position) {
    // The position is the second last character of the index text: in "2910" it is the '1'. A null
    // or shorter text is left alone.
    const size_t n = index_text ? std::strlen(index_text) : 0;
    if (n >= 2) index_text[n - 2] = static_cast<char>('0' + std::clamp(position, 0, 2));
}

void place_selector(tui::FieldRecord& selector, int position) {
    if (!selector.extra || std::strlen(selector.extra) < 2) return;
    position = std::clamp(position, 0, 2);
    set_selector_text(selector.extra, position);
    // The field's position must move along with the index text. With a length of 10 the choices
    // start at 0, 11 and 22.
    if (selector.length > 0)
        selector.position = static_cast<uint8_t>(position * (selector.length + 1));
}

int selector_position(const char* index_text) {
    const size_t n = index_text ? std::strlen(index_text) : 0;
    if (n < 2) return kSelIgnore;
    const int p = index_text[n - 2] - '0';
    return p >= 0 && p <= 2 ? p : kSelIgnore;
}

LevelForm::LevelForm() {
    for (auto& t : ticks) t = {' ', 0};
    // Each selector starts with the digit 1, the middle choice, in the place that
    // selector_position() reads.
    for (auto& s : selector_index) s = {'2', '9', '1', '0', 0};
}

void LevelForm::set_selector(int i, int position) {
    set_selector_text(selector_index[i].data(), position);
}

int LevelForm::selector(int i) const {
    return selector_position(selector_index[i].data());
}

void LevelForm::set_assignment(std::string_view text) {
    const size_t n = std::min(text.size(), static_cast<size_t>(kAssignmentLength));
    // Text beyond the field's length is cut and only this flag tells of it: 100 bytes in
    // hexadecimal do not fit 240 columns.
    partial = n < text.size();
    std::memcpy(assignment, text.data(), n);
    assignment[n] = 0;
    // Read back through assignment_text(), so that it has the same form as the text
    // record_from_form() fetches later.
    shown = assignment_text();
}

std::string LevelForm::assignment_text() const {
    return field_text({assignment, sizeof assignment});
}

// Radio choice "1"-"5" that shows a record in the simple form.
static char radio_of(uint8_t mask, uint8_t value, uint8_t attributes) {
    // The last radio level is left out here because the Standard key also depends on its
    // attributes, tested below.
    for (size_t i = 0; i + 1 < kRadioLevels.size(); ++i) {
        if (kRadioLevels[i] == image::Level{mask, value}) return static_cast<char>('1' + i);
    }
    if (mask == 0 && (attributes & image::kAttrMakeBreak)) return '5';
    // A level with no radio choice of its own also ends up here, so the radio alone does not prove
    // that the simple form can show the record.
    return '1';
}

void form_from_record(LevelForm& form, const LevelRecord& record) {
    const int mode = content_mode(record.attributes);
    form.set_assignment(content_text(content_of(record), mode, record.mask, record.value));
    form.keep_only = false;
    // Converts the shown text back to see whether it reproduces the record. Content 1D 35 B5 9D 2A
    // that comes back as 35 B5 9D is both partial (3 bytes of 5) and keep_only. A text already cut
    // is not tried.
    if (!form.partial && record.content) {
        const ConvertedText back =
            text_content(form.shown, mode, level_modifiers(record.mask, record.value),
                         (record.attributes & image::kAttrMakeBreak) != 0);
        // Fewer bytes than the content: the text left some out (byte notation stops early).
        form.partial = !back.too_long && back.bytes.size() < content_of(record).size();
        // Any difference counts, not just a shorter result; a conversion that is too long returns
        // no bytes and so differs as well.
        const auto content = content_of(record);
        form.keep_only =
            !std::equal(back.bytes.begin(), back.bytes.end(), content.begin(), content.end());
    }
    for (int i = 0; i < kSelectorCount; ++i) {
        const uint8_t bit = kSelectors[i].bit;
        // For 8A/08, Shift (02) is clear, Alt (08) is set, Key (80) is clear, meaning make, and
        // bits outside the mask show as ignore.
        const int position = !(record.mask & bit)   ? kSelIgnore
                             : (record.value & bit) ? kSelSet
                                                    : kSelClear;
        form.set_selector(i, position);
    }
    for (int i = 0; i < kTickCount; ++i) {
        const bool on = (record.attributes & kTickBits[i]) != 0;
        // The Restore attribute bit works in reverse: when it is set, the tick is off.
        // level_from_form() turns it back.
        form.set_tick(i, i == kTickRestore ? !on : on);
    }
    form.radio[0] = radio_of(record.mask, record.value, record.attributes);
}

void form_for_new_level(LevelForm& form, bool expert) {
    form.set_assignment("");
    form.keep_only = false;
    const int level = defaults_info[0] - '0';
    // Keyclick, Repeat, Protect, Slow output from the menu; MakeBreak and Restore too, except
    // on a Standard key, which is make/break without restore.
    for (int i = 0; i < kTickCount; ++i) {
        // In the simple form the ticks from MakeBreak on keep their earlier values;
        // level_from_form() does not read them there.
        if (!expert && i >= kTickMakeBreak) break;
        bool on = defaults_info[1 + i] == 'X';
        if (level == 5 && i == kTickMakeBreak) on = true;
        if (level == 5 && i == kTickRestore) on = false;
        form.set_tick(i, on);
    }
    if (level < 1 || level > 5) return;  // Special level: the level as last shown
    form.radio[0] = static_cast<char>('0' + level);
    const auto& sel = kDefaultSelectors[level - 1];
    // Level 2 gives Shift set, Ctrl and Alt clear and Key at make, which level_from_form() turns
    // into 8E/02. Level 5 leaves every selector at ignore, giving 00/00.
    for (int i = 0; i < kSelectorCount; ++i) {
        int position = i < 3 ? sel[i] : kSelIgnore;
        if (i == kSelectorCount - 1 && level != 5) position = kSelClear;  // Key: make
        form.set_selector(i, position);
    }
}

FormLevel level_from_form(const LevelForm& form, bool expert) {
    FormLevel level{0, 0, 0};
    if (expert) {
        for (int i = 0; i < kSelectorCount; ++i) {
            const uint8_t bit = kSelectors[i].bit;
            const int position = form.selector(i);
            // An ignored bit enters neither mask nor value, so the value never has a bit that the
            // mask lacks.
            if (position != kSelIgnore) level.mask |= bit;
            if (position == kSelSet) level.value |= bit;
        }
        for (int i = 0; i < kTickCount; ++i) {
            const bool on = form.tick(i);
            if (i == kTickRestore ? !on : on) level.attributes |= kTickBits[i];
        }
        return level;
    }
    // A character outside '1' to '5' is clamped, keeping the index within the radio levels.
    const int radio = std::clamp(form.radio[0] - '1', 0, 4);
    level.mask = kRadioLevels[radio].mask;
    level.value = kRadioLevels[radio].value;
    if (radio == 4) level.attributes = image::kAttrStandardKey;
    // MakeBreak and Restore are not read from ticks here; they come with the Standard key alone.
    // With Autorepeat on and Keyclick off, that key gets 18 | 02.
    for (int i = 0; i < kTickMakeBreak; ++i) {
        if (form.tick(i)) level.attributes |= kTickBits[i];
    }
    return level;
}

// The outcome is a record or one of the flags too_long, remove and gives_nothing; the mask and
// value are filled in either way.
StoredLevel record_from_form(const LevelForm& form, bool expert, const LevelRecord* original) {
    StoredLevel out;
    const FormLevel level = level_from_form(form, expert);
    out.mask = level.mask;
    out.value = level.value;
    // Unedited text is not converted again, since it may not reproduce the bytes. The original
    // content is copied even when the level changes, so 1E 9E moved from NORMAL to SHIFT stays 1E
    // 9E.
    if (original && !form.assignment_changed()) {
        const uint8_t chars = original->attributes & image::kAttrCharacters;
        out.record =
            make_record(level.mask, level.value, level.attributes | chars, content_of(*original));
        // A record without content must stay without it, rather than gain an empty one.
        if (out.record && !original->content) out.record->content.reset();
        return out;
    }
    const int mode = content_mode(original ? original->attributes : 0);
    uint8_t attributes = level.attributes;
    // The mark must match the mode used for the conversion, or content_mode() would later read
    // these bytes in another notation.
    if (mode == kModeChars) attributes |= image::kAttrCharacters;
    const std::string text = form.assignment_text();
    ConvertedText c;
    if (!text.empty()) {
        // The new level's modifiers are used, so the bytes depend on the level chosen: q on 88/08
        // gives B8 10 90 38, with Alt let go around the key.
        c = text_content(text, mode, level_modifiers(level.mask, level.value),
                         (attributes & image::kAttrMakeBreak) != 0);
    }
    // This test comes first because a result that is too long also has empty bytes and would
    // otherwise pass for gives_nothing.
    if (c.too_long) {
        out.too_long = true;
    } else if (text.empty()) {
        out.remove = true;
    } else if (c.bytes.empty()) {
        out.gives_nothing = true;
    } else {
        out.record = make_record(level.mask, level.value, attributes, c.bytes);
    }
    return out;
}

}  // namespace editor
