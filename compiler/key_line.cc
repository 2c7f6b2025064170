// Signs, key-string items and record building of key lines.
#include "compiler/key_line.h"

#include <cstring>
#include <string>

#include "compiler/check_log.h"
#include "compiler/messages.h"
#include "compiler/operands.h"
#include "core/settings.h"
#include "keytext/vocabulary.h"

using namespace core;

namespace ktbc {

namespace kw = keytext::kw;

namespace {

constexpr uint8_t kKeyLevel = image::kLevelBreak;
constexpr uint8_t kHeldKeys = image::kLevelShift | image::kLevelCtrl | image::kLevelAlt;
constexpr uint8_t kLockLevels = image::kLevelScroll | image::kLevelNumLock | image::kLevelCapsLock;
constexpr uint8_t kModifierLevels = kHeldKeys | kLockLevels;

// Applies '/' and the attribute `letter`; false when the letter is none of them.
bool apply_attribute(char letter, LevelTriple& t) {
    for (const kw::AttributeSign& sign : kw::kAttributeSigns) {
        if (sign.letter == letter) {
            t.attributes |= sign.bits;
            return true;
        }
    }
    if (letter != kw::kStandardKeySign) return false;
    // A standard key: click, repeat, make/break and no restore, on every key event.
    t.attributes = (t.attributes & image::kAttrProtected) | image::kShortEntryAttributes;
    t.mask &= ~kKeyLevel;
    t.value &= ~kKeyLevel;
    return true;
}

// Applies a '+' or '-' level sign; returns the length of the level name, 0 when none matches.
size_t apply_level(char sign, const char* name, LevelTriple& t) {
    for (const kw::LevelName& level : kw::kLevelNames) {
        if (std::strncmp(name, level.name.data(), level.name.size()) != 0) continue;
        if (level.bit == kKeyLevel) {
            if (sign == '+') {
                t.mask &= ~kKeyLevel;
                t.value &= ~kKeyLevel;
            } else {
                t.mask |= kKeyLevel;
                t.value |= kKeyLevel;
            }
        } else {
            t.mask |= level.bit;
            if (sign == '+') t.value |= level.bit;
        }
        return level.name.size();
    }
    return 0;
}

// Collects key-string text and turns it into content.
struct ContentBuilder {
    ContentBuilder(Compiler& compiler, const LevelTriple& l) : c(compiler), level(l) {}

    Compiler& c;
    const LevelTriple& level;
    std::vector<uint8_t> content;
    std::string text;
    char* text_start = nullptr;  // the item the collected text began with
    char* first_item = nullptr;  // the first item of the line
    // For the checker: the content on a level without the held keys, when the level has some.
    bool track_intended = false;
    std::vector<uint8_t> intended;

    // Converts `text` for this level with the initial modifier state `modifiers` into `out`;
    // returns the characters consumed.
    int convert_text(std::array<uint8_t, 2 * image::kMaxContent>& out, uint8_t modifiers) {
        constexpr int kOutSize = static_cast<int>(2 * image::kMaxContent);
        if (level.attributes & image::kAttrCharacters)
            return c.convert.characters(out.data(), text, kOutSize);
        language = c.image.language;
        shift_lock = c.image.shift_lock;
        return c.convert.scan_codes(out.data(), text, kOutSize, modifiers,
                                    (level.attributes & image::kAttrMakeBreak) != 0);
    }

    // Converts the collected text and appends it, unless it would make the content too long.
    void convert() {
        if (text.empty()) return;
        c.field = text_start;
        // Room beyond the content limit: a full buffer drops bytes silently, so a text whose
        // conversion is too long must still show its true length here.
        std::array<uint8_t, 2 * image::kMaxContent> out{};
        // The level's required modifiers: Shift, Ctrl, Alt and the locks share their bits
        // with the conversion's modifier state; the key LED (01, right Shift there) and the
        // key event (80) are no modifiers.
        const uint8_t modifiers = content.empty() ? level.value & level.mask & kModifierLevels : 0;
        const int consumed = convert_text(out, modifiers);
        if (consumed < static_cast<int>(text.size()))
            report_error(c, msg::kStringConversion, text.c_str());
        size_t produced = ::strnlen(reinterpret_cast<const char*>(out.data()), out.size());
        if (content.size() + produced > static_cast<size_t>(kMaxKeyContent)) {
            report_error(c, msg::kStringTooLong, text.c_str());
        } else {
            content.insert(content.end(), out.begin(), out.begin() + produced);
            if (track_intended) {
                out.fill(0);
                convert_text(out, modifiers & kLockLevels);
                produced = ::strnlen(reinterpret_cast<const char*>(out.data()), out.size());
                intended.insert(intended.end(), out.begin(), out.begin() + produced);
            }
        }
        text.clear();
    }

    // Appends one '%' byte; a zero or absent number adds nothing (content holds no zeros).
    void add_byte(int n, char* sign) {
        convert();
        if (n <= 0 || (n & 0xFF) == 0) return;
        if (content.size() + 1 > static_cast<size_t>(kMaxKeyContent)) {
            c.field = sign;
            report_error(c, msg::kByteTooLong, static_cast<unsigned>(n & 0xFF));
            return;
        }
        content.push_back(static_cast<uint8_t>(n));
        if (track_intended) intended.push_back(static_cast<uint8_t>(n));
    }
};

// Appends the quoted text that starts after the quote at `p`; returns the position behind the
// closing quote. \" stands for a quote, other backslash pairs stay as they are.
char* read_quoted(char* p, std::string& text) {
    while (*p != '\0' && *p != '"') {
        if (*p == '\\' && p[1] == '"') {
            text += '"';
            p += 2;
        } else if (*p == '\\' && p[1] != '\0') {
            text.append(p, 2);
            p += 2;
        } else {
            text += *p++;
        }
    }
    return *p == '"' ? p + 1 : p;
}

}  // namespace

bool read_signs(Compiler& c, LevelTriple& level) {
    char* p = c.scan;
    for (;;) {
        const char sign = *p;
        if (sign == '\0' || sign == ':' || sign == '"') break;
        c.field = p;
        if (sign == '/') {
            if (!apply_attribute(p[1], level)) {
                report_error(c, msg::kUnknownAttribute, p);
                return false;
            }
            p += 2;
        } else if (sign == '+' || sign == '-') {
            size_t n = apply_level(sign, p + 1, level);
            if (n == 0) {
                report_error(c, msg::kUnknownLevel, p);
                return false;
            }
            p += 1 + n;
        } else {
            report_error(c, msg::kUnknownSign, p);
            break;
        }
    }
    c.scan = p;
    return true;
}

namespace {

// Reads the items into `b`.
void read_items(Compiler& c, ContentBuilder& b) {
    char* p = c.scan;
    for (;;) {
        while (*p == ' ' || *p == ',' || *p == ':') ++p;
        const char item = *p;
        if (item == '\0') break;
        if (b.text.empty()) b.text_start = p;
        if (b.first_item == nullptr) b.first_item = p;
        if (item == '"') {
            p = read_quoted(p + 1, b.text);
        } else if (item == '#' || item == '%') {
            char* sign = p;
            c.scan = p + 1;
            int n = parse_number(c);
            p = c.scan;
            if (item == '%') {
                b.add_byte(n, sign);
            } else if (n > 0 && (n & 0xFF) != 0) {
                b.text += static_cast<char>(n);
            }
        } else {
            c.field = p;
            report_error(c, msg::kUnknownItem, item);
            break;
        }
    }
    c.scan = p;
    b.convert();
}

}  // namespace

std::vector<uint8_t> read_key_strings(Compiler& c, const LevelTriple& level) {
    ContentBuilder b(c, level);
    read_items(c, b);
    return std::move(b.content);
}

void compile_key_line(Compiler& c, int key) {
    LevelTriple level = c.image.def;
    if (!read_signs(c, level)) return;
    ContentBuilder b(c, level);
    b.track_intended = c.log != nullptr && (level.value & level.mask & kHeldKeys) != 0 &&
                       (level.attributes & (image::kAttrCharacters | image::kAttrMakeBreak)) == 0;
    read_items(c, b);
    LevelRecord record{level.value, level.mask, level.attributes, std::move(b.content)};
    const bool replaced = insert_record(c.image, key, std::move(record));
    if (c.log != nullptr) {
        // The content stays in the image; the checker reports a replaced record itself, with
        // the line of the first.
        const SourcePos word = c.line.place(c.line.word());
        c.log->records.push_back({word,
                                  b.first_item ? c.line.place(b.first_item) : word,
                                  key,
                                  c.image.type,
                                  c.image.language,
                                  c.image.shift_lock,
                                  level,
                                  {},
                                  std::move(b.intended),
                                  replaced});
    } else if (replaced) {
        report_warning(c, "%s", msg::kMultipleAssignment);
    }
}

}  // namespace ktbc
