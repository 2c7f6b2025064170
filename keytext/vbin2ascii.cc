// Joining the interpreter's pieces into one text, and the reconversion check with its
// byte-notation fallback.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "core/settings.h"
#include "keytext/content_to_text.h"
#include "keytext/key_display.h"
#include "keytext/layout.h"
#include "keytext/text_to_content.h"

using namespace core;

namespace keytext {

namespace {

// The text being built, with the operations the joining rules use. It changes only through
// them, so that the group count knows how much of the text it has counted still stands.
class Text {
  public:
    const std::string& str() const { return s_; }
    std::string take() { return std::move(s_); }
    bool empty() const { return s_.empty(); }
    size_t size() const { return s_.size(); }

    void add(std::string_view x) { s_ += x; }
    void add(char c) { s_ += c; }
    void set(std::string_view x) {
        s_ = x;
        changed(0);
    }
    // Removes the last n characters.
    void drop(size_t n) {
        s_.resize(s_.size() - n);
        changed(s_.size());
    }

    bool ends(std::string_view x) const { return s_.ends_with(x); }
    // '{' minus '}' characters; an escaped '{' (after an odd run of backslashes: "\\{" is
    // an escaped backslash and a group) does not count.
    // The text mostly grows at its end: the count of what was counted is taken up again
    // unless that part has changed since.
    int open_groups() const {
        if (unchanged_ < counted_) {
            counted_ = 0;
            open_ = 0;
            backslashes_ = 0;
        }
        for (size_t i = counted_; i < s_.size(); ++i) {
            const char ch = s_[i];
            if (ch == '{' && backslashes_ % 2 == 0)
                ++open_;
            else if (ch == '}')
                --open_;
            backslashes_ = ch == '\\' ? backslashes_ + 1 : 0;
        }
        counted_ = unchanged_ = s_.size();
        return open_;
    }
    bool group_open() const { return open_groups() > 0; }
    size_t last_brace() const { return s_.rfind('{'); }
    // True when the last '{' begins with `x`.
    bool last_begins(std::string_view x) const {
        const size_t p = last_brace();
        return p != std::string::npos && std::string_view(s_).substr(p).starts_with(x);
    }
    bool contains(std::string_view x) const { return s_.find(x) != std::string::npos; }
    void remove_last(std::string_view x) {
        const size_t p = s_.rfind(x);
        if (p == std::string::npos) return;
        s_.erase(p, x.size());
        changed(p);
    }
    void cut_at(size_t p) {
        if (p >= s_.size()) return;
        s_.resize(p);
        changed(p);
    }
    // The three characters before a final '+' are "WIN" or "APP".
    bool win_before_plus() const {
        if (s_.size() < 4 || !ends("+")) return false;
        const std::string_view w = std::string_view(s_).substr(s_.size() - 4, 3);
        return w == "WIN" || w == "APP";
    }
    void final_plus_to_brace() {
        s_.back() = '}';
        changed(s_.size() - 1);
    }

  private:
    // The text from `at` on is not what it was.
    void changed(size_t at) { unchanged_ = std::min(unchanged_, at); }

    std::string s_;
    mutable size_t counted_ = 0;    // length of the beginning that open_groups counted
    mutable size_t unchanged_ = 0;  // length of the beginning that stands since it counted
    mutable int open_ = 0;
    mutable size_t backslashes_ = 0;
};

bool is_alt_code_piece(const std::string& p) {
    return p.size() > 4 && p.starts_with("{Alt") && p[4] >= '0' && p[4] <= '9';
}

// Joins one piece of content byte b (index i) to the text.
void join_piece(Text& t, std::string piece, std::span<const uint8_t> content, size_t i) {
    const uint8_t b = content[i];
    const bool plus_at_start = t.ends("+");
    auto join = [&](const std::string& p) {
        if (!plus_at_start) t.add('+');
        t.add(p);
    };

    // A. A Windows or Application group before a prefixed byte closes.
    if (t.ends("+") && t.group_open() && t.win_before_plus() && !piece.starts_with("{LWIN") &&
        !piece.starts_with("{RWIN") && !piece.starts_with("{APP") &&
        (b == 0x5B || b == 0x5C || b == 0x5D) && i + 1 < content.size() &&
        (content[i + 1] == 0xE0 || content[i + 1] == 0xE1 || content[i + 1] == 0xE2))
        t.final_plus_to_brace();
    // B. Break already holds Ctrl.
    if (piece == "{Break}" && t.last_begins("{Ctrl+")) t.remove_last("{Ctrl+");

    // C. A closing brace: the character '}' or the release of a modifier.
    if (piece == "}") {
        const bool make = (b & 0x80) == 0;
        if (make && t.contains("{")) {
            if (t.last_begins("{AltGr")) {
                t.remove_last("{AltGr+");
                piece = "\\}";
            } else if (t.last_begins("{Shift")) {
                t.remove_last("{Shift+");
                piece = "\\}";
            }
            t.add(piece);
            return;
        }
        if (!t.group_open()) return;
        if (!t.ends("+")) {
            t.add('}');
            return;
        }
        if (t.ends("++")) {
            t.add('}');
            return;
        }
        if (t.win_before_plus()) {
            t.final_plus_to_brace();
            return;
        }
        const char* opener = b == 0x9D   ? "{Ctrl+"
                             : b == 0xAA ? "{Shift+"
                             : b == 0xB6 ? "{RShift+"
                             : b == 0xB8 ? "{Alt+"
                                         : nullptr;
        if (opener != nullptr && t.contains(opener)) {
            t.remove_last(opener);
            return;
        }
        t.final_plus_to_brace();
        return;
    }
    // D. An Alt code joins the "{Alt+" opened by the Alt press. On IT the codes of '{' and '}',
    // which have no key there, read as the escaped characters.
    if (is_alt_code_piece(piece)) {
        if (language == IT && (piece == "{Alt123}" || piece == "{Alt125}") && t.ends("{Alt+")) {
            t.drop(5);
            t.add(piece == "{Alt123}" ? "\\{" : "\\}");
            return;
        }
        if (t.ends("+")) t.drop(1);
        t.add(std::string_view(piece).substr(4));
        return;
    }
    const bool open = t.group_open();
    // E. A key name joins as an item.
    if (open && piece.size() >= 2 && piece.front() == '{' && piece.back() == '}') {
        join(piece.substr(1, piece.size() - 2));
        return;
    }
    // F. A further modifier joins.
    if (open && piece.size() >= 2 && piece.front() == '{' && piece.back() == '+') {
        join(piece);
        return;
    }
    // G. A backslash.
    if (piece == "\\") {
        if (t.last_begins("{AltGr")) t.remove_last("{AltGr+");
        t.add("\\\\");
        return;
    }
    // H. The character '+' in a group is the item "++".
    if (piece == "+" && open) t.add('+');
    // I. A character in a group.
    if (t.group_open() && piece.size() == 1) {
        int key = 0, level = 0;
        if (key_of_char(language, piece[0], key, level)) {
            const size_t lb = t.last_brace();
            if (lb != std::string::npos && t.size() - lb < 9) {
                const bool shift = t.last_begins("{Shift");
                const bool altgr = t.last_begins("{AltGr");
                if (t.open_groups() == 1 && ((shift && level == 1) || (altgr && level == 2)))
                    t.cut_at(lb);
                if (t.group_open() && altgr && (level == 1 || level == 2)) t.cut_at(lb);
            }
            if (t.group_open()) piece = std::string(name_of(key, 0));
        } else {
            // A character no key shows (typed with AltGr, or composed): the Shift and AltGr
            // groups that hold nothing else yet give way to the character itself.
            while (t.ends("{Shift+") || t.ends("{AltGr+")) t.drop(7);
        }
        join(piece);
        return;
    }
    // J. The character '{' typed with AltGr.
    if (open && piece == "\\{") {
        if (t.open_groups() == 1 && t.last_begins("{Shift")) t.cut_at(t.last_brace());
        if (t.open_groups() == 1 && t.last_begins("{AltGr")) t.cut_at(t.last_brace());
        join(piece);
        return;
    }
    // K. The character '{' typed with Shift (US, UK).
    if (piece == "{{" && t.open_groups() == 1) {
        if (t.last_begins("{Shift+")) t.cut_at(t.last_brace());
        t.add("\\{");
        return;
    }
    // L. Caps Lock pressed and released shows nothing.
    if (piece == "{BreakCAPS}" && t.last_begins("{MakeCAPS")) {
        t.remove_last("{MakeCAPS}");
        return;
    }
    // M.
    t.add(piece);
}

}  // namespace

std::string vbin2ascii(std::span<const uint8_t> content, uint8_t flags) {
    size_t len = 0;
    while (len < content.size() && content[len] != 0) ++len;
    content = content.first(len);
    if (content.empty()) return "{EMPTY}";
    init_keyb(flags);
    Text t;
    if (flags & 0x08) t.add("{Alt+");
    if (flags & 0x04) t.add("{Ctrl+");
    if (flags & 0x02) t.add("{Shift+");
    if (flags & 0x01) t.add("{RShift+");

    for (size_t i = 0; i < content.size(); ++i) {
        std::string piece = scan2ascii(content[i]);
        if (!piece.empty()) join_piece(t, std::move(piece), content, i);
    }

    if (t.empty()) {
        if (content[0] == 0x0D) {
            t.set("'");
        } else {
            const std::string_view name = get_key_name(content[0]);
            if (name.size() == 1) t.set(name);
        }
    }

    size_t j = content.size();
    while (t.group_open()) {
        if (!t.ends("+")) {
            t.add('}');
            continue;
        }
        if (flags != 0 && j > 0) {
            const uint8_t last = content[j - 1];
            std::string_view ending;
            if (last == 0x1D && t.ends("{Ctrl+"))
                ending = "{Ctrl+";
            else if (last == 0x2A && t.ends("{Shift+"))
                ending = "{Shift+";
            else if (last == 0x36 && t.ends("{RShift+"))
                ending = "{RShift+";
            else if (last == 0x38 && t.ends("{Alt+"))
                ending = "{Alt+";
            else if (last == 0x38 && t.ends("{AltGr+"))
                ending = "{AltGr+";
            if (!ending.empty()) {
                t.drop(ending.size());
                --j;
                continue;
            }
        }
        if (t.ends("++")) {
            t.add('}');
            continue;
        }
        t.final_plus_to_brace();
    }
    if (t.ends(" ")) {
        t.drop(1);
        t.add("{Space}");
    }
    keyb.dead = kDeadIdle;
    return t.take();
}

namespace {

// The reconversion holds the longest content (240 bytes) and its terminator.
constexpr int kCheckSize = 241;

// "{\xNN}" per byte, or with `one_group` all bytes as items of one group "{\xNN+\xNN}".
// Stops adding bytes once the text is longer than kNotationLimit characters.
constexpr size_t kNotationLimit = 234;
std::string byte_notation(std::span<const uint8_t> bytes, bool one_group) {
    // At most 6 characters a byte are added while the text is within the limit, and the
    // closing brace of a group.
    std::array<char, kNotationLimit + 6 + 1> text;
    size_t n = 0;
    for (size_t i = 0; i < bytes.size() && n <= kNotationLimit; ++i) {
        text[n++] = one_group && i > 0 ? '+' : '{';
        text[n++] = '\\';
        text[n++] = 'x';
        text[n++] = kHexDigits[bytes[i] >> 4];
        text[n++] = kHexDigits[bytes[i] & 0x0F];
        if (!one_group) text[n++] = '}';
    }
    if (one_group && n > 0) text[n++] = '}';
    return std::string(text.data(), n);
}

// Converts `text` back; `complete` tells whether all of it was converted. True when the
// bytes begin with `content`.
bool converts_to(const std::string& text, std::span<const uint8_t> content, uint8_t flags,
                 bool& complete) {
    std::array<uint8_t, kCheckSize> back{};
    const int n =
        text_to_scan_codes(back.data(), text, static_cast<int>(back.size()), flags, false);
    complete = n == static_cast<int>(text.size());
    size_t len = 0;
    while (back[len] != 0) ++len;
    return len >= content.size() && std::equal(content.begin(), content.end(), back.begin());
}

// True when `text` converts completely to bytes that begin with `content`.
bool reproduces(const std::string& text, std::span<const uint8_t> content, uint8_t flags) {
    bool complete = false;
    return converts_to(text, content, flags, complete) && complete;
}

}  // namespace

std::string bin2ascii(std::span<const uint8_t> content, uint8_t flags) {
    return bin2ascii_of(vbin2ascii(content, flags), content, flags);
}

std::string bin2ascii_of(std::string text, std::span<const uint8_t> content, uint8_t flags) {
    size_t len = 0;
    while (len < content.size() && content[len] != 0) ++len;
    content = content.first(len);

    std::array<uint8_t, kCheckSize> back{};
    const int n =
        text_to_scan_codes(back.data(), text, static_cast<int>(back.size()), flags, false);
    if (n != static_cast<int>(text.size())) return text;
    if (text == "{Shift}" || text == "{Ctrl}" || text == "{RShift}" || text == "{RCtrl}")
        return text;
    size_t back_len = 0;
    while (back[back_len] != 0) ++back_len;
    if (back_len >= content.size() && std::equal(content.begin(), content.end(), back.begin()))
        return text;
    if (text == "{EMPTY}") return text;

    // Byte notation. A release at the start and a press at the end that the level's own
    // modifiers bring with them are regenerated by the conversion and left out.
    size_t first = 0, last = content.size();
    const uint8_t b0 = content[0];
    if ((b0 == 0x9D && flags != 0) || b0 == 0xB8 || b0 == 0xAA) {
        first = 1;
        const uint8_t bl = content[last - 1];
        if (last > first && (bl == 0x1D || bl == 0x38 || bl == 0x2A)) --last;
    }
    const std::string bytes = byte_notation(content.subspan(first, last - first), false);
    if (reproduces(bytes, content, flags)) return bytes;
    // Each group of the byte notation releases at its end the modifiers its byte pressed; one
    // group for all bytes keeps them as the content has them.
    std::string joined = byte_notation(content, true);
    if (reproduces(joined, content, flags)) return joined;
    joined = byte_notation(content.subspan(first, last - first), true);
    if (reproduces(joined, content, flags)) return joined;
    // Nothing reproduces the content: a byte left out would then be lost for good (AA 29 on
    // the right Shift level, whose conversion releases with B6), so every byte is shown.
    if (first == 0 && last == content.size()) return bytes;
    const std::string all = byte_notation(content, false);
    return all;
}

}  // namespace keytext
