// The checker's rules. Each looks at the records that stay in the image (a later line for the
// same key and level replaces an earlier one) or at the image's settings.
#include "compiler/lint_rules.h"

#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <tuple>

#include "compiler/image_writer.h"
#include "compiler/key_strokes.h"
#include "core/image_layout.h"
#include "core/key_position.h"
#include "core/models.h"
#include "core/settings.h"
#include "keytext/caret.h"
#include "keytext/content_to_text.h"
#include "keytext/text_to_content.h"
#include "keytext/vocabulary.h"

using namespace core;

using namespace keytext;

namespace ktbc::check {

namespace kw = keytext::kw;

namespace {

// Shift, Ctrl and Alt are the level bits that stand for keys held down while the content is typed.
// The locks are in kLevelModifiers alone, because a lock changes the text conversion but is not a
// held key.
constexpr uint8_t kHeldKeys = image::kLevelShift | image::kLevelCtrl | image::kLevelAlt;
constexpr uint8_t kLevelModifiers = 0x7E;  // Shift, Ctrl, Alt and the locks

// Prints twice: the first pass into no buffer gives the length, the second fills a string of
// exactly that size. The terminating NUL lands on the string's own terminator, hence size() + 1.
// Arguments go through C varargs, so a std::string must be passed as c_str(). A formatting failure
// gives an empty string.
template <typename... Args>
std::string format(const char* f, Args... args) {
    const int n = std::snprintf(nullptr, 0, f, args...);
    std::string s(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    std::snprintf(s.data(), s.size() + 1, f, args...);
    return s;
}

// A new diagnostic of the rule `name` with `message`.
void add(DiagnosticList& out, SourcePos at, std::string_view name, std::string_view message) {
    out.add(at, find_rule(name)).message.assign(message);
}

// "Birch" for the TYPE code word "BIRCH".
std::string type_name(int type) {
    std::string s(kw::kTypeWords[type]);
    // The shift from 'A' to 'a' holds for capital letters alone, so every character after the
    // first must be one.
    for (size_t i = 1; i < s.size(); ++i) s[i] = static_cast<char>(s[i] - 'A' + 'a');
    return s;
}

std::string line_of(SourcePos p) {
    return p.line != 0 ? format("line %d", p.line) : std::string("the default");
}

// "Shift", "Ctrl+Alt", ... for level bits.
std::string held_names(uint8_t level) {
    std::string s;
    for (const auto& [bit, name] :
         {std::pair{image::kLevelShift, "Shift"}, std::pair{image::kLevelCtrl, "Ctrl"},
          std::pair{image::kLevelAlt, "Alt"}}) {
        if ((level & bit) == 0) continue;
        if (!s.empty()) s += '+';
        s += name;
    }
    return s;
}

bool is_characters(const LoggedRecord& r) {
    return (r.level.attributes & image::kAttrCharacters) != 0;
}

// A modifier counts when the level both tests it (mask) and wants it on (value). With value 06h
// and mask 02h the result is 02h: the other bit is not tested, so nothing says that it is held.
uint8_t modifiers_of(const LevelTriple& t) {
    return t.value & t.mask & kLevelModifiers;
}

// The text of one stroke without the held Ctrl and Alt: its key under Shift and AltGr as held.
std::string stroke_item(const Stroke& s) {
    std::vector<uint8_t> bytes;
    // Shift and AltGr go in as makes without a break, so the conversion sees them still down when
    // the key itself comes.
    if (s.held & kHeldShift) bytes.push_back(kShiftMake);
    if (s.held & kHeldAltGr) bytes.insert(bytes.end(), {image::kExtendedPrefix, kAltMake});
    if (s.extended) bytes.push_back(image::kExtendedPrefix);
    bytes.push_back(s.code);
    // A code below 80h gets its break too, which is the code with the top bit set, after a second
    // prefix if the key is extended: 1Eh gives 1Eh 9Eh. Higher codes go in alone.
    if (s.code < 0x80) {
        if (s.extended) bytes.push_back(image::kExtendedPrefix);
        bytes.push_back(s.code | 0x80);
    }
    // The level passed is 0 because the held keys are already among the bytes.
    std::string text = bin2ascii(bytes, 0);
    // One group, such as "{F5}", gives its item "F5".
    if (text.size() > 2 && text.front() == '{' && text.back() == '}' &&
        text.find('{', 1) == std::string::npos)
        text = text.substr(1, text.size() - 2);
    return text;
}

// What a content types on its level, in the text notation: the key dialog's text on a Shift
// level; with Ctrl or Alt held, each run of strokes under them as one group ("{Ctrl+a+b}").
std::string typed_text(const LoggedRecord& r) {
    // These globals steer the text conversion, so they are set to what was in force at the
    // record's line. run_lint_rules puts the caller's values back.
    language = r.language;
    shift_lock = r.shift_lock;
    const uint8_t modifiers = modifiers_of(r.level);
    const uint8_t held = modifiers & kHeldKeys;
    if (held == image::kLevelShift) return bin2ascii(r.content, modifiers);
    std::string text;
    uint8_t group = 0;  // Ctrl and Alt of the open group
    // A group closes when the Ctrl and Alt state changes and a new one opens if either is still
    // held. Ctrl+a, Ctrl+b and a plain c build "{Ctrl+a", "+b" and "}c", which makes
    // "{Ctrl+a+b}c".
    for (const Stroke& s : strokes(r.content, held)) {
        const uint8_t chord = s.held & (kHeldCtrl | kHeldAlt);
        if (chord != group && group != 0) text += '}';
        if (chord != group && chord != 0)
            text += chord == kHeldCtrl ? "{Ctrl+" : chord == kHeldAlt ? "{Alt+" : "{Ctrl+Alt+";
        else if (chord != 0)
            text += '+';
        group = chord;
        const std::string item = stroke_item(s);
        // Outside a group a longer item needs back the braces that stroke_item took off, so F5
        // becomes {F5}, while a single character stands bare.
        text += chord != 0 || item.size() == 1 ? item : "{" + item + "}";
    }
    if (group != 0) text += '}';
    return text;
}

void modifier_text(const LoggedRecord& r, DiagnosticList& out) {
    const uint8_t held = modifiers_of(r.level) & kHeldKeys;
    if (held == 0 || r.content.empty() || is_characters(r) ||
        (r.level.attributes & image::kAttrMakeBreak) != 0)
        return;
    // Compares the strokes the content gives under the level's held keys with the strokes of the
    // intended content under none. Equal lists mean that the held keys change nothing, and the
    // rule stays silent.
    if (strokes(r.content, held) == strokes(r.intended, 0)) return;
    add(out, r.items, rule::kModifierText,
        format("the held %s changes what this text types: \"%s\"", held_names(held).c_str(),
               typed_text(r).c_str()));
}

void bytes_only(const LoggedRecord& r, const ImageState& image, DiagnosticList& out) {
    if (r.content.empty() || is_characters(r)) return;
    // Unlike typed_text, this takes the image's final language and shift lock, not those of the
    // record's line, since the question is what the dialog shows for the finished table.
    language = image.language;
    shift_lock = image.shift_lock;
    const uint8_t modifiers = modifiers_of(r.level);
    // The text is made once: the key dialog shows it unless its check falls back to bytes.
    const std::string text = vbin2ascii(r.content, modifiers);
    if (bin2ascii_of(text, r.content, modifiers) == text) return;
    add(out, r.items, rule::kBytesOnly,
        "the key dialog can show this content only as bytes: no text gives it back");
}

void position_model(const LoggedRecord& r, const ImageState& image, SourcePos type_line,
                    DiagnosticList& out) {
    const int model = image.type;
    // A mismatch needs a TYPE that changed after the key line was read: r.type was in force then,
    // image.type is the final one. Keys from kFirstModuleKey on are left out.
    if (r.key >= image::kFirstModuleKey || r.type == model) return;
    const keypos::Name read = keypos::name_of(r.type, r.key);
    const keypos::Name here = keypos::name_of(keypos::type_of_model(model), r.key);
    // Two models may give the same key the same name, and then the line means what it says on
    // both.
    if (here == read) return;
    std::string message;
    // An empty name means that the final model has no key at this place.
    if (here[0] == 0) {
        message = format(
            "'%s' was read as a %s position; the %s keyboard (TYPE on %s) has no such key, "
            "the editor cannot reach it",
            read.data(), type_name(r.type).c_str(), type_name(model).c_str(),
            line_of(type_line).c_str());
    } else {
        message = format(
            "'%s' was read as a %s position; on the %s keyboard (TYPE on %s) "
            "this key is %s",
            read.data(), type_name(r.type).c_str(), type_name(model).c_str(),
            line_of(type_line).c_str(), here.data());
    }
    add(out, r.at, rule::kPositionModel, message);
}

// The hot keys as the image holds them, with the statement that set each.
struct Hotkey {
    // The value and mask are level bits as in a record. A scan of 0 means that no hot key is set,
    // and a line of 0 in `at` that no statement set it.
    uint8_t value, mask, scan;
    SourcePos at;
};

bool types_hotkey(const LoggedRecord& r, const Hotkey& h) {
    if (h.scan == 0 || is_characters(r)) return false;
    for (const Stroke& s : strokes(r.content, modifiers_of(r.level) & kHeldKeys)) {
        if (s.code != h.scan) continue;
        bool match = true;
        for (const auto& [bit, held] :
             {std::pair{image::kLevelShift, kHeldShift}, std::pair{image::kLevelCtrl, kHeldCtrl},
              std::pair{image::kLevelAlt, kHeldAlt}}) {
            // A modifier decides only if the hot key's mask tests it. With Shift and Ctrl in the
            // mask and Ctrl alone in the value, Ctrl with the key matches, with or without Alt,
            // but Shift+Ctrl does not.
            if ((h.mask & bit) != 0 && ((h.value & bit) != 0) != ((s.held & held) != 0))
                match = false;
        }
        if (match) return true;
    }
    return false;
}

void hotkey_conflict(const LoggedRecord& r, std::span<const Hotkey, 2> hotkeys,
                     DiagnosticList& out) {
    for (int i = 0; i < 2; ++i) {
        const Hotkey& h = hotkeys[i];
        if (!types_hotkey(r, h)) continue;
        static constexpr std::string_view kSetHere[2] = {"hot key 0 is set here",
                                                         "hot key 1 is set here"};
        Diagnostic& d = out.add(r.items, find_rule(rule::kHotkeyConflict));
        d.message = format("this content types hot key %d (%s)", i, line_of(h.at).c_str());
        // A default hot key has no source line for a note to point to.
        if (h.at.line != 0) d.notes.push_back({h.at, kSetHere[i]});
    }
}

}  // namespace

// Works on the level as asked for in the statement. The message prints the mask without the break
// bit, and the & 0xFF cuts the integer that ~ widens back to one byte.
void hotkey_rules(const LoggedHotkey& h, DiagnosticList& out) {
    if ((h.asked.value & image::kLevelBreak) == 0) return;
    add(out, h.at, rule::kLevelMask,
        format("level value %02Xh has bits outside its mask %02Xh: a hot key "
               "never tests the key event, so -K is dropped",
               h.asked.value, h.asked.mask & ~image::kLevelBreak & 0xFF));
}

namespace {

void table_size(const ImageState& image, SourcePos type_line, DiagnosticList& out) {
    const int size = image_size(image);
    const int capacity = ktb_capacity(static_cast<uint16_t>(image.type));
    // Leaves the range above the keyboard's own capacity and up to image.capacity; a table beyond
    // that is reported by the compiler itself.
    if (size <= capacity || size > image.capacity) return;  // the second is the compiler's
    // Without a TYPE statement the diagnostic goes to the start of the source.
    add(out, type_line.line != 0 ? type_line : SourcePos{1, 1}, rule::kTableSize,
        format("the table is %d bytes; a %s keyboard holds %d (%d bytes over)", size,
               type_name(image.type).c_str(), capacity, size - capacity));
}

std::span<const uint8_t> block_bytes(const ImageState& image, int type) {
    const BlockBuffer& b = image.block(type);
    return {b.data.data(), b.length};
}

void string_length(const CheckLog& log, const ImageState& image, DiagnosticList& out) {
    SourcePos init, bad_read;
    for (const LoggedString& s : log.strings)
        (s.kind == LoggedString::kInitString ? init : bad_read) = s.at;
    if (init.line != 0) {
        const std::span<const uint8_t> bytes = block_bytes(image, image::kBlockBarcodeInit);
        // The limit applies to the notation, not to the bytes: a control character written like ^M
        // takes two columns.
        const int n = static_cast<int>(
            to_caret({reinterpret_cast<const char*>(bytes.data()), bytes.size()}).size());
        if (n > kInitStringColumns)
            add(out, init, rule::kStringLength,
                format("the init string is %d characters in caret notation; the "
                       "bar-code interface setup holds %d (%d over)",
                       n, kInitStringColumns, n - kInitStringColumns));
    }
    if (bad_read.line != 0) {
        const int n =
            static_cast<int>(bin_to_ascii_string(block_bytes(image, image::kBlockBadRead)).size());
        if (n > image::kMaxContent)
            add(out, bad_read, rule::kStringLength,
                format("the bad-read string is %d characters as the editor shows "
                       "it; its field holds %d (%d over)",
                       n, image::kMaxContent, n - image::kMaxContent));
    }
}

}  // namespace

void run_lint_rules(const CheckLog& log, const ImageState& image, DiagnosticList& out) {
    // typed_text and bytes_only overwrite these globals, so they are saved here and restored after
    // the last rule. A return added in between would leave them changed for the caller.
    const uint8_t saved_language = language, saved_shiftlock = shift_lock;

    // The records that stay: the last one for each key and level.
    std::map<std::tuple<int, uint8_t, uint8_t>, size_t> last;
    for (size_t i = 0; i < log.records.size(); ++i) {
        const LoggedRecord& r = log.records[i];
        // Assigning by key, mask and value lets a later line replace an earlier one even if their
        // attributes differ. The map also sets the order of the diagnostics: by key and level, not
        // by source line.
        last[{r.key, r.level.mask, r.level.value}] = i;
    }
    std::array<Hotkey, 2> hotkeys{};
    for (int i = 0; i < 2; ++i) {
        // Each hot key takes three bytes in the header: value, mask, scan. Hot key 1 starts at
        // kHotkeys + 3.
        const uint8_t* h = image.header.data() + image::kHotkeys + 3 * i;
        hotkeys[i] = {h[0], h[1], h[2], {}};
    }
    // Later statements overwrite earlier ones, so the place kept is that of the last statement for
    // each hot key. The index must be 0 or 1.
    for (const LoggedHotkey& h : log.hotkeys) hotkeys[h.index].at = h.at;

    for (const auto& [level, index] : last) {
        const LoggedRecord& r = log.records[index];
        modifier_text(r, out);
        bytes_only(r, image, out);
        position_model(r, image, log.last_type, out);
        hotkey_conflict(r, hotkeys, out);
    }
    table_size(image, log.last_type, out);
    string_length(log, image, out);

    language = saved_language;
    shift_lock = saved_shiftlock;
}

}  // namespace ktbc::check
