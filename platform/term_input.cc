// Decoding of terminal input bytes into BIOS key events and mouse reports.
#include "platform/term_input.h"

#include <cstdlib>

#include "platform/cp437.h"

namespace platform {
namespace {

// The range of bytes that end a CSI or SS3 sequence; digits, ";" and ":" lie below it.
bool is_final(uint8_t c) {
    return c >= 0x40 && c <= 0x7E;
}

// xterm modifier parameter (1 + bits: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta) to TermMod bits.
uint8_t mods_of(int param) {
    // A missing parameter (-1), 0 and 1 all mean no modifier. 6 gives 5 after the subtraction,
    // which is Shift and Ctrl.
    if (param < 2) return 0;
    const int m = param - 1;
    uint8_t mods = 0;
    if (m & 1) mods |= kModShift;
    if (m & (2 | 8)) mods |= kModAlt;
    if (m & 4) mods |= kModCtrl;
    return mods;
}

// Splits at ";" and gives -1 for an empty field, so callers can tell "missing" from 0. The result
// has at least one element, even for an empty string. Sub-parameters after ":" are skipped:
// "97:65;5" gives 97 and 5.
std::vector<int> split_params(const std::string& s) {
    std::vector<int> out;
    int value = -1;
    bool in_sub = false;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            // Numbers past any screen size stop growing (no overflow on a flood of digits).
            if (!in_sub && value < 100'000) value = (value < 0 ? 0 : value) * 10 + (c - '0');
        } else if (c == ';') {
            out.push_back(value);
            value = -1;
            in_sub = false;
        } else if (c == ':') {
            in_sub = true;
        }
    }
    out.push_back(value);
    return out;
}

TermKey fkey(int n) {
    // Relies on the function keys standing in sequence in TermKey.
    return static_cast<TermKey>(static_cast<int>(TermKey::kF1) + n - 1);
}

// Keys named by the final letter of a CSI or SS3 sequence.
bool letter_key(uint8_t final, TermKey& key) {
    switch (final) {
        case 'A':
            key = TermKey::kUp;
            return true;
        case 'B':
            key = TermKey::kDown;
            return true;
        case 'C':
            key = TermKey::kRight;
            return true;
        case 'D':
            key = TermKey::kLeft;
            return true;
        case 'H':
            key = TermKey::kHome;
            return true;
        case 'F':
            key = TermKey::kEnd;
            return true;
        case 'E':
        case 'G':
            key = TermKey::kCentre;
            return true;
        case 'P':
            key = fkey(1);
            return true;
        case 'Q':
            key = fkey(2);
            return true;
        case 'R':
            key = fkey(3);
            return true;
        case 'S':
            key = fkey(4);
            return true;
        default:
            return false;
    }
}

// Keys of "CSI n ~".
bool tilde_key(int n, TermKey& key) {
    switch (n) {
        case 1:
        case 7:
            key = TermKey::kHome;
            return true;
        case 2:
            key = TermKey::kIns;
            return true;
        case 3:
            key = TermKey::kDel;
            return true;
        case 4:
        case 8:
            key = TermKey::kEnd;
            return true;
        case 5:
            key = TermKey::kPgUp;
            return true;
        case 6:
            key = TermKey::kPgDn;
            return true;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            // The numbering has gaps at 16 and 22, hence three offsets: 15 is F5, 17 is F6, 21 is
            // F10 and 23 is F11.
            key = fkey(n - 10);
            return true;
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            key = fkey(n - 11);
            return true;
        case 23:
        case 24:
            key = fkey(n - 12);
            return true;
        default:
            return false;
    }
}

// Control codes that stand for a key of their own: Enter, Tab, Esc and Backspace.
bool control_key(int code, TermKey& key) {
    switch (code) {
        case 0x0D:
            key = TermKey::kEnter;
            return true;
        case 0x09:
            key = TermKey::kTab;
            return true;
        case 0x1B:
            key = TermKey::kEsc;
            return true;
        case 0x08:
        case 0x7F:
            key = TermKey::kBackspace;
            return true;
        default:
            return false;
    }
}

}  // namespace

void TermInput::add_sequence(const std::string& seq, TermKey key, uint8_t mods) {
    // Lookups start from a buffer that begins with Esc, so other strings could never match and are
    // refused. Adding the same sequence again replaces its key.
    if (seq.size() >= 2 && seq[0] == '\x1b') table_[seq] = Seq{key, mods};
}

std::vector<InputEvent> TermInput::take() {
    // The swap empties the queue, so each event is handed out once and in order of arrival.
    std::vector<InputEvent> out;
    out.swap(out_);
    return out;
}

int64_t TermInput::deadline() const {
    // The time at which a waiting Esc or half sequence is to be settled by expire(), or -1 when
    // nothing waits.
    return pending_.empty() ? -1 : last_byte_us_ + kEscDelayUs;
}

void TermInput::emit_key(TermKey key, uint8_t ch, uint8_t mods) {
    // `extra_mods_` adds the Alt of a doubled Esc, so the decoders need not pass it along.
    out_.push_back(bios_key(key, ch, mods | extra_mods_));
}

void TermInput::emit_char_byte(uint8_t byte, uint8_t mods) {
    if (byte < 0x20 || byte == 0x7F) {
        if (mods & kModAlt) {
            // Esc-prefixed control keys: Alt-Enter, Alt-Tab, Alt-Backspace, Alt-Esc; Ctrl-Alt
            // letters reach no key code.
            TermKey key;
            if (control_key(byte, key)) emit_key(key, 0, kModAlt);
            return;
        }
        out_.push_back(bios_control(byte));
        return;
    }
    emit_key(TermKey::kChar, byte, mods);
}

void TermInput::emit_codepoint(char32_t cp, uint8_t mods) {
    const int b = unicode_to_cp437(cp);
    if (b > 0) {
        emit_key(TermKey::kChar, static_cast<uint8_t>(b), mods);
        return;
    }
    InputEvent e;
    e.word = kWordNotInCodePage;
    e.code_point = cp;
    out_.push_back(e);
}

// Tells whether a longer table entry starts with `s`. The table is sorted, so such entries follow
// lower_bound directly and the search stops at the first that does not share the prefix.
bool TermInput::seq_is_prefix(const std::string& s) const {
    for (auto it = table_.lower_bound(s); it != table_.end(); ++it) {
        if (it->first.compare(0, s.size(), s) != 0) break;
        if (it->first.size() > s.size()) return true;
    }
    return false;
}

// Decides from the bytes alone whether the buffer can be decoded now. Each form ends differently:
// an old mouse report has a fixed length of 6, "Esc [ [" takes one more letter, an SGR mouse
// report ends in M or m, and other sequences end at a final byte.
bool TermInput::sequence_complete() const {
    std::string_view s = pending_;
    if (s.size() >= 2 && s[1] == '\x1b') s.remove_prefix(1);  // Esc before a sequence: Alt
    if (s.size() < 2) return false;
    const uint8_t second = static_cast<uint8_t>(s[1]);
    const uint8_t last = static_cast<uint8_t>(s.back());
    if (second == '[') {
        if (s.size() < 3) return false;
        // The three bytes after M are raw values and may look like final bytes, so only the length
        // counts.
        if (s[2] == 'M') return s.size() == 6;
        if (s[2] == '[') return s.size() == 4;
        if (s[2] == '<') return last == 'M' || last == 'm';
        return is_final(last) && s.size() > 2;
    }
    if (second == 'O') return s.size() >= 3 && is_final(last);
    // A third Esc in a row completes nothing; the buffer waits for more bytes or for the time-out.
    if (second == 0x1B) return false;
    return true;
}

// Takes one byte through two small states: an escape sequence in `pending_`, or a UTF-8 character
// in `utf8_` with `utf8_need_` bytes still to come. Events collect in `out_` until take().
void TermInput::feed(uint8_t byte, int64_t now_us) {
    // A late byte does not join the old sequence: Esc, a pause and then "[" are two keys, not the
    // start of a CSI.
    if (!pending_.empty() && now_us - last_byte_us_ >= kEscDelayUs) expire(now_us);
    if (!pending_.empty()) {
        last_byte_us_ = now_us;
        // There is no return on this path: after the Esc is emitted, the byte goes on below as the
        // start of a character.
        if (pending_.size() == 1 && byte >= 0x80) {
            // Esc then a non-ASCII character: the Esc stands alone.
            pending_.clear();
            emit_key(TermKey::kEsc, 0, 0);
        } else {
            pending_ += static_cast<char>(byte);
            if (pending_.size() > 64) {
                pending_.clear();  // runaway sequence
                return;
            }
            auto it = table_.find(pending_);
            // An entry that also begins a longer one is not taken at once; it is settled by a
            // later byte or by the time-out.
            if (it != table_.end() && !seq_is_prefix(pending_)) {
                emit_key(it->second.key, 0, it->second.mods);
                pending_.clear();
            } else if (sequence_complete()) {
                finish_escape();
            }
            return;
        }
    }
    if (utf8_need_ > 0) {
        if ((byte & 0xC0) == 0x80) {
            utf8_ += static_cast<char>(byte);
            if (--utf8_need_ == 0) {
                const auto* u = reinterpret_cast<const uint8_t*>(utf8_.data());
                char32_t cp = 0;
                // C3 A9 gives 3 << 6 | 0x29 = 0xE9; E2 82 AC gives 0x20AC in the next case.
                if (utf8_.size() == 2) cp = (u[0] & 0x1F) << 6 | (u[1] & 0x3F);
                if (utf8_.size() == 3)
                    cp = (u[0] & 0x0F) << 12 | (u[1] & 0x3F) << 6 | (u[2] & 0x3F);
                if (utf8_.size() == 4)
                    cp = (u[0] & 0x07) << 18 | (u[1] & 0x3F) << 12 | (u[2] & 0x3F) << 6 |
                         (u[3] & 0x3F);
                emit_codepoint(cp, 0);
                utf8_.clear();
            }
            return;
        }
        // Only the unfinished character is lost; the byte that broke it is handled as a new one
        // below.
        utf8_need_ = 0;  // broken character: drop it
        utf8_.clear();
    }
    if (byte == 0x1B) {
        pending_.assign(1, '\x1b');
        last_byte_us_ = now_us;
    } else if (byte < 0x80) {
        emit_char_byte(byte, 0);
    } else if (byte >= 0xC2 && byte <= 0xF4) {
        utf8_ = static_cast<char>(byte);
        utf8_need_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    }
}

// Settles what has waited too long. Callers may call it at any time, as it does nothing before the
// delay has passed.
void TermInput::expire(int64_t now_us) {
    if (pending_.empty() || now_us - last_byte_us_ < kEscDelayUs) return;
    const std::string p = pending_;
    pending_.clear();
    if (p == "\x1b") {
        emit_key(TermKey::kEsc, 0, 0);
    } else if (p == "\x1b\x1b") {
        // Esc twice with nothing after it is Alt-Esc.
        emit_key(TermKey::kEsc, 0, kModAlt);
    } else if (p == "\x1b[" || p == "\x1bO") {
        // "[" and "O" open longer sequences, so Alt with either of them can only be told by the
        // silence that follows.
        emit_key(TermKey::kChar, static_cast<uint8_t>(p[1]), kModAlt);
    } else if (table_.count(p)) {
        emit_key(table_[p].key, 0, table_[p].mods);
    }
    // Anything else was a sequence cut short: dropped.
}

// Decodes a finished buffer. It is copied and cleared first, so the next byte starts fresh
// whatever the decoders make of this one.
void TermInput::finish_escape() {
    std::string s = pending_;
    pending_.clear();
    uint8_t alt = 0;
    // One Esc is taken off and kept as Alt: Esc Esc [ A is decoded as Esc [ A and gives Alt-Up.
    if (s.size() > 2 && s[1] == '\x1b') {
        alt = kModAlt;
        s.erase(0, 1);
    }
    // The table goes before the built-in decoding, and is asked again because the extra Esc is now
    // gone.
    auto it = table_.find(s);
    if (it != table_.end()) {
        emit_key(it->second.key, 0, it->second.mods | alt);
        return;
    }
    // Esc and one more character: Alt with that key.
    if (s.size() == 2) {
        emit_char_byte(static_cast<uint8_t>(s[1]), kModAlt);
        return;
    }
    extra_mods_ = alt;
    if (s[1] == '[') {
        decode_csi(s.substr(2));
    } else {
        decode_ss3(s.substr(2));
    }
    // Cleared at once, or the Alt would stick to later keys.
    extra_mods_ = 0;
}

// `body` is the sequence without "Esc [". The forms with their own layout come first; the rest is
// numbers and a final byte. False means that the final byte is unknown and no event was made.
bool TermInput::decode_csi(const std::string& body) {
    if (body.empty()) return false;
    if (body[0] == '<') {
        decode_sgr_mouse(body.substr(1));
        return true;
    }
    if (body[0] == 'M' && body.size() == 4) {
        // Coordinates start at 33 ('!'); a report with a smaller one names no cell.
        const int x = static_cast<uint8_t>(body[2]) - 32, y = static_cast<uint8_t>(body[3]) - 32;
        if (x >= 1 && y >= 1) mouse_event(static_cast<uint8_t>(body[1]) - 32, x, y, false);
        return true;
    }
    if (body[0] == '[' && body.size() == 2) {
        // The form "Esc [ [ A" to "E" stands for F1 to F5, as the Linux console sends them.
        if (body[1] >= 'A' && body[1] <= 'E') emit_key(fkey(body[1] - 'A' + 1), 0, 0);
        return true;
    }
    const uint8_t final = static_cast<uint8_t>(body.back());
    const std::vector<int> p = split_params(body.substr(0, body.size() - 1));
    // A missing first number counts as 1, so "CSI ; 5 A" is the same as "CSI 1 ; 5 A", Ctrl-Up.
    const int p1 = p[0] < 0 ? 1 : p[0];
    const uint8_t mods = p.size() > 1 ? mods_of(p[1]) : 0;
    TermKey key;
    if (final == '~') {
        if (p1 == 27 && p.size() > 2) {  // modifyOtherKeys: CSI 27 ; mods ; code ~
            const int code = p[2];
            // Keys such as Enter or Tab arrive here as character codes and must become keys of
            // their own. "27;5;13" is Ctrl-Enter, while "27;5;97" is "a" with Ctrl.
            if (control_key(code, key)) {
                emit_key(key, 0, mods);
            } else if (code > 0) {
                emit_codepoint(static_cast<char32_t>(code), mods);
            }
            return true;
        }
        if (tilde_key(p1, key)) emit_key(key, 0, mods);
        return true;
    }
    if (final == 'u') {  // CSI code ; mods u
        if (control_key(p1, key)) {
            emit_key(key, 0, mods);
        } else {
            emit_codepoint(static_cast<char32_t>(p1), mods);
        }
        return true;
    }
    if (final == 'Z') {
        // This final byte means back-tab, so Shift is added even when no modifier is sent.
        emit_key(TermKey::kTab, 0, kModShift | mods);
        return true;
    }
    if (letter_key(final, key)) {
        emit_key(key, 0, mods);
        return true;
    }
    return false;
}

void TermInput::decode_ss3(const std::string& body) {
    const uint8_t final = static_cast<uint8_t>(body.back());
    // Some terminals put the modifier before the letter: "Esc O 5 P" is Ctrl-F1. Without a number
    // the value 0 gives no modifiers.
    const int digit = body.size() > 1 ? std::atoi(body.substr(0, body.size() - 1).c_str()) : 0;
    const uint8_t mods = mods_of(digit);
    TermKey key;
    if (letter_key(final, key)) {
        emit_key(key, 0, mods);
    } else if (final == 'M') {
        emit_key(TermKey::kKpEnter, 0, mods);
    } else if (final >= 'j' && final <= 'y') {
        static constexpr char kKeypad[] = "*+,-./0123456789";
        // The 16 letters j to y index the string in order: "p" is 6 places after "j" and gives
        // "0".
        emit_key(TermKey::kChar, static_cast<uint8_t>(kKeypad[final - 'j']), mods);
    } else if (final == 'X') {
        emit_key(TermKey::kChar, '=', mods);
    }
}

void TermInput::decode_sgr_mouse(const std::string& body) {
    if (body.empty()) return;
    const bool release = body.back() == 'm';
    const std::vector<int> p = split_params(body.substr(0, body.size() - 1));
    // All three numbers must be there, and cells count from 1. "0;10;5M" is button 0 pressed at
    // column 10, row 5.
    if (p.size() < 3 || p[0] < 0 || p[1] < 1 || p[2] < 1) return;
    mouse_event(p[0], p[1], p[2], release);
}

// Keeps the state of the buttons across reports, as each report names at most one. In `b` the low
// two bits are the button, 32 marks movement and 64 the wheel.
void TermInput::mouse_event(int b, int x, int y, bool release) {
    if (b & 64) return;  // wheel
    const int button = b & 3;
    // Movement skips the button changes, so a drag reports the buttons held since the last press.
    if (!(b & 32)) {
        // Old reports signal a release as button 3 without saying which one, so all are cleared;
        // SGR reports name the button. Left is bit 1 and right is bit 2 of `buttons_`.
        if (release || button == 3) {
            if (button == 3)
                buttons_ = 0;
            else if (button == 0)
                buttons_ &= ~1;
            else if (button == 2)
                buttons_ &= ~2;
            else
                return;
        } else if (button == 0) {
            buttons_ |= 1;
        } else if (button == 2) {
            buttons_ |= 2;
        } else {
            return;  // middle button
        }
    }
    InputEvent e;
    e.kind = InputEvent::kMouse;
    e.buttons = buttons_;
    e.row = y;
    e.col = x;
    out_.push_back(e);
}

}  // namespace platform
