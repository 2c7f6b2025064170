// Text to scan codes: the emitter that tracks the modifier state, the modifier actions, typing
// of characters, brace groups and the final cancellation of needless Shift and Ctrl strokes.
#include "keytext/text_to_content.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/settings.h"
#include "keytext/key_names.h"
#include "keytext/layout.h"

using namespace core;

namespace keytext {

namespace {

using keytext::KeyEntry;

// Bits of the modifier state M.
constexpr uint8_t kRShift = 0x01, kLShift = 0x02, kCtrlBit = 0x04, kAltBit = 0x08;
// The same three bits mark the held lock keys in X, so they must stay clear of the X bits 01 to
// 08.
constexpr uint8_t kScrollOn = 0x10, kNumOn = 0x20, kCapsOn = 0x40;
// Bits of the extended state X.
constexpr uint8_t kE0Pending = 0x01, kE1Pending = 0x02, kRCtrlBit = 0x04, kAltGrBit = 0x08;
// Must equal kCapsOn, because emit sets one and the same bit in M and in X.
constexpr uint8_t kCapsHeld = 0x40;
// Bits of the Windows state W.
constexpr uint8_t kLWinBit = 0x01, kRWinBit = 0x02, kE0ShiftBit = 0x04, kAppBit = 0x08;

// The modifier keys that actions press and release.
enum Mod { LShift, RShift, Ctrl, RCtrl, Alt, AltGr, LWin, RWin, E0Shift, App };

struct ModKey {
    bool extended;
    uint8_t code;
    char reg;  // 'M', 'X' or 'W': the state byte that tells whether it is down
    uint8_t bit;
};
// Indexed by Mod, so the rows must keep the order of that enum.
constexpr ModKey kMods[] = {
    {false, 0x2A, 'M', kLShift},  {false, 0x36, 'M', kRShift}, {false, 0x1D, 'M', kCtrlBit},
    {true, 0x1D, 'X', kRCtrlBit}, {false, 0x38, 'M', kAltBit}, {true, 0x38, 'X', kAltGrBit},
    {true, 0x5B, 'W', kLWinBit},  {true, 0x5C, 'W', kRWinBit}, {true, 0x2A, 'W', kE0ShiftBit},
    {true, 0x5D, 'W', kAppBit},
};

// Keypad make codes of the digits 0-9.
constexpr uint8_t kPadDigits[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};

// The longest item of a group that is read as one name.
constexpr size_t kMaxItem = 19;

// The whole state bytes are saved, lock bits included, but pop brings back only the modifiers.
struct Saved {
    uint8_t m, x, w;
};

// One object serves one conversion. run reads the text and calls the typing functions, these
// choose modifiers through action, and every byte ends up in emit, which updates the state that
// the next decision reads.
class Converter {
  public:
    // The settings are copied, so one conversion works with one language and lock mode throughout.
    // With a size of 0 the output is not touched.
    Converter(uint8_t* out, int out_size, uint8_t initial, bool make_only)
        : out_(out), size_(out_size), make_only_(make_only) {
        lang_ = language;
        shift_lock_ = shift_lock != 0;
        m_ = initial & 0x7F;
        if (size_ > 0) out_[0] = 0;
    }

    int run(std::string_view text);

  private:
    // Output and state tracking.
    void emit(uint8_t b);
    void emit_code(bool extended, uint8_t code) {
        if (extended) emit(0xE0);
        emit(code);
    }
    bool down(Mod k) const {
        const ModKey& d = kMods[k];
        uint8_t reg = d.reg == 'M' ? m_ : d.reg == 'X' ? x_ : w_;
        return (reg & d.bit) != 0;
    }
    bool lock_on() const { return (m_ & kCapsOn) != 0; }
    void press(Mod k);
    void release(Mod k);
    // The keys are released in the order of the list, which is thus the order of the break codes
    // in the output.
    void release_all(std::initializer_list<Mod> keys) {
        // Mostly nothing is down: then no key has anything to release.
        const bool any_down = (m_ & (kRShift | kLShift | kCtrlBit | kAltBit)) != 0 ||
                              (x_ & (kRCtrlBit | kAltGrBit)) != 0 ||
                              (w_ & (kLWinBit | kRWinBit | kE0ShiftBit | kAppBit)) != 0;
        // A shift lock must get past this test even with no key down, because release ends it with
        // a Shift stroke.
        if (!any_down && !(shift_lock_ && lock_on())) return;
        for (Mod k : keys) release(k);
    }
    void caps_on();
    void caps_off();
    void action(int n);

    // Typing.
    void type_char(uint8_t c, bool adjust);
    void type_dead(int index);
    void type_alt_code(unsigned value);
    bool name_item(std::string_view text, size_t pos, std::string_view item);

    // The states at the open groups: the first few in place, deeper nesting on the heap (a
    // conversion runs for every text item, so the usual case allocates nothing).
    void push() {
        // run itself takes the first place, so seven nested groups fit before the heap is used.
        if (depth_ < kInlineDepth)
            inline_stack_[depth_] = {m_, x_, w_};
        else
            deep_stack_.push_back({m_, x_, w_});
        ++depth_;
    }
    void pop();
    void cancel_pass();

    uint8_t* out_;
    int size_;
    int len_ = 0;
    bool make_only_;
    int lang_;
    bool shift_lock_;
    uint8_t m_ = 0, x_ = 0, w_ = 0;
    // Set when caps_on switched the lock for a character. The next action from 1 to 5 then
    // switches it off again.
    bool caps_switched_ = false;
    // True until the first item inside a group has been handled, and not set again for later
    // groups. name_item uses it to release the modifiers before a leading key name but to keep
    // them for F1 in "{Shift+F1}".
    bool first_item_ = true;
    // The M state at the opening of the current group. type_char compares it with kLShift.
    uint8_t group_entry_ = 0;
    static constexpr size_t kInlineDepth = 8;
    std::array<Saved, kInlineDepth> inline_stack_{};
    std::vector<Saved> deep_stack_;
    size_t depth_ = 0;
};

void Converter::emit(uint8_t b) {
    // One place is kept for the final zero. A byte that no longer fits leaves the state alone too,
    // so the state describes what was really written.
    if (len_ >= size_ - 1) return;
    const uint8_t e = b & 0x7F;
    const bool make = (b & 0x80) == 0;
    auto set = [make](uint8_t& reg, uint8_t bit) { reg = make ? reg | bit : reg & ~bit; };
    if (b == 0xE0) {
        x_ |= kE0Pending;
    } else if (b == 0xE1) {
        x_ |= kE1Pending;
    } else if (x_ & kE0Pending) {
        if (e == 0x2A || e == 0x36)
            set(w_, kE0ShiftBit);
        else if (e == 0x1D)
            set(x_, kRCtrlBit);
        else if (e == 0x38)
            set(x_, kAltGrBit);
        else if (e == 0x5B)
            set(w_, kLWinBit);
        else if (e == 0x5C)
            set(w_, kRWinBit);
        else if (e == 0x5D)
            set(w_, kAppBit);
        // The prefix covers one byte. After E0, 1D has set kRCtrlBit in X and not kCtrlBit in M.
        x_ &= ~kE0Pending;
    } else if (x_ & kE1Pending) {
        // E1 stays pending across modifier codes. In E1 1D 45 the 1D is not taken as Ctrl and the
        // 45 does not toggle num lock.
        if (e != 0x1D && e != 0x2A && e != 0x36 && e != 0x38) x_ &= ~kE1Pending;
    } else if (e == 0x36 || e == 0x2A || e == 0x1D || e == 0x38) {
        const uint8_t bit = e == 0x36   ? kRShift
                            : e == 0x2A ? kLShift
                            : e == 0x1D ? kCtrlBit
                                        : kAltBit;
        set(m_, bit);
        if (make && shift_lock_ && (bit == kRShift || bit == kLShift)) m_ &= ~kCapsOn;
    } else if (e == 0x46 || e == 0x45 || e == 0x3A) {
        const uint8_t bit = e == 0x46 ? kScrollOn : e == 0x45 ? kNumOn : kCapsOn;  // held bit alike
        if (!make) {
            x_ &= ~bit;
        } else if (!(m_ & kCtrlBit) && !(x_ & bit)) {
            x_ |= bit;
            if (e == 0x3A && shift_lock_)
                m_ |= kCapsOn;
            else
                m_ ^= bit;
        }
    }
    out_[len_++] = b;
    out_[len_] = 0;
}

void Converter::press(Mod k) {
    if (down(k)) return;
    // The lock already gives the shifted level, and a Shift make would release it.
    if ((k == LShift || k == RShift) && shift_lock_ && lock_on()) return;
    emit_code(kMods[k].extended, kMods[k].code);
}

void Converter::release(Mod k) {
    const ModKey& d = kMods[k];
    if (down(k)) emit_code(d.extended, d.code | 0x80);
    // In shift-lock mode a Shift stroke is what releases the lock.
    if ((k == LShift || k == RShift) && shift_lock_ && lock_on()) {
        // emit clears the lock at this make, so a list with both Shifts gives one stroke: RShift
        // sends 36 B6, and LShift then finds the lock off.
        emit(d.code);
        emit(d.code | 0x80);
    }
}

void Converter::caps_on() {
    if (shift_lock_ || lock_on()) return;
    // If the key still counts as held, the make below would not toggle the lock, so its break goes
    // first.
    if (x_ & kCapsHeld) emit(0xBA);
    emit(0x3A);
    emit(0xBA);
    caps_switched_ = true;
}

void Converter::caps_off() {
    if (!shift_lock_ && lock_on()) {
        if (x_ & kCapsHeld) emit(0xBA);
        emit(0x3A);
        emit(0xBA);
    }
    caps_switched_ = false;
}

// Brings the modifiers to the state that a key needs. The numbers are the key classes of the
// layout and the actions of the key names. From 20 and 30 on they press or release a single key
// and leave the others alone.
void Converter::action(int n) {
    // The caps lock that an earlier character needed must be off before a plain modifier state is
    // set up.
    if (n >= 1 && n <= 5 && caps_switched_) caps_off();
    switch (n) {
        case 1:
            release_all({E0Shift, LWin, RWin, App, RShift, LShift, RCtrl, Ctrl, AltGr, Alt});
            break;
        case 2:
            release_all({E0Shift, LWin, RWin, App, RCtrl, Ctrl, AltGr, Alt});
            press(LShift);
            break;
        case 3:
            release_all({E0Shift, LWin, RWin, App, RShift, LShift, AltGr, Alt});
            press(Ctrl);
            break;
        case 4:
            release_all({E0Shift, LWin, RWin, App, RShift, LShift, RCtrl, Ctrl, AltGr});
            press(Alt);
            break;
        case 5:
            release_all({E0Shift, LWin, RWin, App, RShift, LShift, RCtrl, Ctrl, Alt});
            press(AltGr);
            break;
        // Wants the plain form of a key that caps lock affects. With the lock on, Shift is held to
        // undo it. In shift-lock mode the release ends the lock instead.
        case 6:
            release_all({RCtrl, Ctrl, Alt, AltGr});
            if (shift_lock_ || !lock_on())
                release_all({RShift, LShift});
            else
                press(LShift);
            break;
        // The opposite of action 6: caps lock alone is enough, and without it Shift is pressed. A
        // shift lock that is on is enough too, since press then sends nothing.
        case 7:
            release_all({RCtrl, Ctrl, Alt, AltGr});
            if (!shift_lock_ && lock_on())
                release_all({RShift, LShift});
            else
                press(LShift);
            break;
        case 8:
            release_all({RCtrl, Ctrl, Alt, AltGr});
            // Num lock replaces Shift for these keys. Action 11 is the reverse case.
            if (m_ & kNumOn)
                release_all({RShift, LShift});
            else
                press(LShift);
            break;
        case 9:
            release_all({RShift, LShift, RCtrl, Ctrl, AltGr, Alt});
            caps_on();
            break;
        case 10:
            release_all({RCtrl, Ctrl, AltGr, Alt});
            // The lock is switched before Shift goes down, so the stroke of the lock key stands
            // outside the Shift.
            caps_on();
            press(LShift);
            break;
        case 11:
            release_all({RCtrl, Ctrl, Alt, AltGr});
            if (m_ & kNumOn)
                press(LShift);
            else
                release_all({RShift, LShift});
            break;
        case 99:
            release_all({AltGr, RShift, LShift});
            break;
        default: {
            static constexpr Mod kOrder[] = {LShift, RShift, Ctrl, RCtrl,   Alt,
                                             AltGr,  LWin,   RWin, E0Shift, App};
            // So 20 presses LShift, 25 presses AltGr and 34 releases Alt. Numbers outside the
            // handled ranges, such as 0, change nothing.
            if (n >= 20 && n <= 29)
                press(kOrder[n - 20]);
            else if (n >= 30 && n <= 39)
                release(kOrder[n - 30]);
            break;
        }
    }
}

void Converter::type_dead(int index) {
    const keytext::DeadKey d = keytext::dead_key(lang_, index);
    // A layout without this dead key types nothing for it.
    if (d.count == 0) return;
    if (!make_only_) action(d.key_class);
    for (int i = 0; i < d.count; ++i) {
        emit(d.codes[i]);
        emit(d.codes[i] | 0x80);
    }
}

void Converter::type_alt_code(unsigned value) {
    // Alt is released even if it is down and then pressed anew, so that digits typed earlier do
    // not join this number.
    release_all({E0Shift, LWin, RWin, App, LShift, Ctrl, AltGr, Alt});
    press(Alt);
    // Three digits are typed, with leading zeros: 5 gives 38 52 D2 52 D2 4C CC B8.
    const unsigned digits[3] = {value / 100 % 10, value / 10 % 10, value % 10};
    for (unsigned d : digits) {
        emit(kPadDigits[d]);
        emit(kPadDigits[d] | 0x80);
    }
    release(Alt);
}

// With adjust set, the modifiers are changed to what the character needs. Without it the modifiers
// of the group stay down, and at most Shift or AltGr is added.
void Converter::type_char(uint8_t c, bool adjust) {
    const KeyEntry e = keytext::char_to_key(lang_, c);
    // No key of this layout gives the character, so it is typed by its number.
    if (e.raw == 0) {
        type_alt_code(c);
        return;
    }
    // If LShift alone was down when the group opened, it is kept for the character. With initial
    // modifiers 02, the text "a" gives just the make and break of its key, without an AA.
    if (e.dead() == 0 && group_entry_ == kLShift) adjust = false;
    if (adjust) {
        // The accent goes first with its own modifiers. The action after it then sets those of the
        // base character, which may differ.
        if (e.dead() != 0) type_dead(e.dead());
        if (!make_only_) action(e.key_class());
    } else if (!make_only_) {
        if (e.key_class() == keytext::kShifted || e.key_class() == keytext::kUpper) {
            if (e.dead() != 0) type_dead(e.dead());
            // Action 20 only adds LShift, so in "{Ctrl+A}" Ctrl stays down under the capital.
            action(20);
        } else if (e.key_class() == keytext::kAltGr) {
            action(25);
        }
    }
    emit(e.scan());
    if (!make_only_) emit(e.scan() | 0x80);
}

void Converter::pop() {
    --depth_;
    Saved s;
    if (depth_ < kInlineDepth) {
        s = inline_stack_[depth_];
    } else {
        s = deep_stack_.back();
        deep_stack_.pop_back();
    }
    group_entry_ = s.m;
    // Make-only output keeps the modifiers pressed, so nothing is restored.
    if (make_only_) return;
    // Works in both directions: a modifier pressed in the group is released, and one that was down
    // at its opening is pressed again. With initial modifiers 02, a text starting with '{' first
    // sends AA, and the last pop sends 2A.
    auto restore = [this](uint8_t now, uint8_t then, uint8_t bit, bool extended, uint8_t code) {
        if ((now & bit) == (then & bit)) return;
        emit_code(extended, (then & bit) ? code : code | 0x80);
    };
    restore(m_, s.m, kRShift, false, 0x36);
    restore(m_, s.m, kLShift, false, 0x2A);
    restore(m_, s.m, kCtrlBit, false, 0x1D);
    restore(m_, s.m, kAltBit, false, 0x38);
    restore(x_, s.x, kRCtrlBit, true, 0x1D);
    restore(x_, s.x, kAltGrBit, true, 0x38);
    restore(w_, s.w, kLWinBit, true, 0x5B);
    restore(w_, s.w, kRWinBit, true, 0x5C);
    restore(w_, s.w, kAppBit, true, 0x5D);
    restore(w_, s.w, kE0ShiftBit, true, 0x2A);
}

// Removes pairs of make and break codes of Ctrl and the Shifts that stand together with
// nothing else between them: they would press and release a modifier for no key. In shift-lock
// mode a Shift make followed by its break stays, since it releases the lock.
void Converter::cancel_pass() {
    static constexpr auto kInSet = [] {
        std::array<bool, 256> t{};
        for (uint8_t b : {0x1D, 0x2A, 0x36, 0x9D, 0xAA, 0xB6}) t[b] = true;
        return t;
    }();
    auto in_set = [](uint8_t b) { return kInSet[b]; };
    int i = 0;
    while (i < len_) {
        // A code after E0 belongs to another key, such as the right Ctrl, and must not be
        // separated from its prefix.
        if (!in_set(out_[i]) || (i > 0 && out_[i - 1] == 0xE0)) {
            ++i;
            continue;
        }
        // The run from i to end holds nothing but these codes, so no key is typed between them.
        int end = i;
        while (end < len_ && in_set(out_[end]) && !(end > 0 && out_[end - 1] == 0xE0)) ++end;
        // At most one pair for each key is removed from a run: 2A 2A AA leaves 2A. A break before
        // its make cancels as well, so Shift simply stays down between two groups that both use
        // it.
        for (uint8_t make : {0x1D, 0x2A, 0x36}) {
            if (end - i < 2) break;
            int mk = -1, br = -1;
            for (int j = i; j < end; ++j) {
                if (mk < 0 && out_[j] == make) mk = j;
                if (br < 0 && out_[j] == (make | 0x80)) br = j;
            }
            if (mk < 0 || br < 0) continue;
            // In shift-lock mode a Shift press and release is what releases the lock.
            if (shift_lock_ && make != 0x1D && mk < br) continue;
            // Remove the later position first so that the earlier one stays valid.
            for (int pos : {std::max(mk, br), std::min(mk, br)}) {
                // Reads one place past the last code, so the final zero moves down as well.
                for (int j = pos; j < len_; ++j) out_[j] = out_[j + 1];
                --len_;
                --end;
            }
        }
        i = end;
    }
}

bool is_hex(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int hex_value(uint8_t c) {
    // The caller has checked the digit with is_hex. Setting bit 20 turns 'B' into 'b', which gives
    // 11.
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}
// Codes from 80 up stay as they are, so accented letters are not folded.
uint8_t upper(uint8_t c) {
    return c >= 'a' && c <= 'z' ? c - 0x20 : c;
}

// Handles a brace item of several characters; false stops the conversion.
bool Converter::name_item(std::string_view text, size_t pos, std::string_view item) {
    // Items are at most kMaxItem characters long (see run).
    std::array<char, kMaxItem> upper_item;
    const size_t n = std::min(item.size(), upper_item.size());
    for (size_t i = 0; i < n; ++i)
        upper_item[i] = static_cast<char>(upper(static_cast<uint8_t>(item[i])));
    std::string_view name(upper_item.data(), n);
    // A PC keyboard sends Break when Pause is pressed with Ctrl.
    if ((m_ & kCtrlBit) && name == "PAUSE") name = "BREAK";
    int index = keytext::find_key_name(name);
    if (index >= 0) {
        if (!make_only_) {
            const keytext::KeyName& k = keytext::key_name_entry(index);
            // A key without an action of its own releases the modifiers only as the first item.
            // Later in the group it is typed with whatever the items before it pressed.
            if (index >= keytext::kFirstKeyEntry && k.action == 0) {
                if (first_item_) action(1);
            } else {
                action(k.action);
            }
            for (int i = 0; i < k.count; ++i) emit(k.codes[i]);
            return true;
        }
        const size_t after = pos + item.size();
        // A name that ends its group is replaced by the matching entry kMakeOffset further on in
        // the table.
        if (index < keytext::kMakeOffset && after < text.size() && text[after] == '}')
            index += keytext::kMakeOffset;
        const keytext::KeyName& k = keytext::key_name_entry(index);
        for (int i = 0; i < k.count; ++i) {
            const uint8_t b = k.codes[i];
            // Keeps the makes, and a prefix only if a make follows it. E0 48 E0 C8 becomes E0 48.
            if (b < 0x80 || (b >= 0xE0 && i + 1 < k.count && k.codes[i + 1] < 0x80)) emit(b);
        }
        return true;
    }
    // Tried only after the name table. "ALT65" gives 38 4D CD 4C CC B8, with as many digits as
    // were written.
    if (name.size() > 3 && name.starts_with("ALT")) {
        emit(0x38);
        for (size_t i = 3; i < name.size(); ++i) {
            const uint8_t c = static_cast<uint8_t>(name[i]);
            if (c < '0' || c > '9') {
                // Alt is released before the conversion stops. The codes sent so far stay in the
                // output.
                emit(0xB8);
                return false;
            }
            emit(kPadDigits[c - '0']);
            emit(kPadDigits[c - '0'] | 0x80);
        }
        emit(0xB8);
        return true;
    }
    return false;
}

int Converter::run(std::string_view text) {
    // Counts the open braces. The member depth_ is one higher, because of the state pushed below.
    size_t depth = 0;
    first_item_ = true;
    // Saves the state of the level itself, which the last pop brings back after the whole text.
    push();
    group_entry_ = m_;
    if (!text.empty() && text[0] == '{') action(1);

    const size_t n = text.size();
    size_t i = 0;
    auto at = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    while (i < n) {
        const uint8_t c = at(i);
        if (c == '\\') {
            if (i + 1 == n) {
                // Inside a group a lone backslash is an unfinished item and stops the conversion.
                // Outside it is an ordinary character.
                if (depth > 0) break;
                type_char('\\', true);
                i += 1;
                continue;
            }
            const uint8_t next = at(i + 1);
            // An escape inside a group is one of its items.
            if (depth > 0) first_item_ = false;
            if (next == '+' || next == '\\' || next == '{' || next == '}') {
                type_char(next, true);
                i += 2;
            } else if (next == 'x' || next == 'X') {
                if (depth == 0) {
                    type_char('\\', true);
                    type_char(next, true);
                    i += 2;
                } else if (i + 3 < n && is_hex(at(i + 2)) && is_hex(at(i + 3))) {
                    // The byte passes through emit like any other, so "{\x1D}" counts as pressing
                    // Ctrl, and the end of the group releases it.
                    emit(static_cast<uint8_t>(hex_value(at(i + 2)) * 16 + hex_value(at(i + 3))));
                    i += 4;
                } else if (i + 2 < n && is_hex(at(i + 2))) {
                    i += 3;
                } else {
                    break;
                }
            } else if (depth == 0) {
                type_char('\\', true);
                type_char(next, true);
                i += 2;
            } else {
                break;
            }
        } else if (c == '{') {
            // Only a top-level group starts without modifiers, while a nested one inherits those
            // of its parent. The release comes before push, so closing the group does not press
            // the level's modifiers again.
            if (depth == 0) action(1);
            push();
            group_entry_ = m_;
            ++depth;
            ++i;
        } else if (c == '}') {
            if (depth > 0) {
                pop();
                --depth;
            } else {
                type_char('}', true);
            }
            ++i;
        } else if (c == '+') {
            if (depth == 0) {
                type_char('+', true);
                ++i;
            } else if (i + 1 < n && at(i + 1) == '+') {
                // The first plus separates and the second is the character, so "{Ctrl++}" types a
                // plus with Ctrl held.
                type_char('+', false);
                first_item_ = false;
                i += 2;
            } else {
                ++i;
            }
        } else if (depth == 0) {
            type_char(c, true);
            ++i;
        } else {
            // An item longer than kMaxItem is cut there, and the rest is read as the next item.
            size_t end = i;
            while (end < n && end - i < kMaxItem && text[end] != '}' && text[end] != '+') ++end;
            const std::string_view item = text.substr(i, end - i);
            if (item.size() == 1) {
                // m_ exceeds kLShift when Ctrl, Alt, a lock or both Shifts are on. Then, or with
                // AltGr as the sole X bit, the character must not release them. In "{Ctrl+c}" m_
                // is 4, so Ctrl stays down around the key.
                type_char(c, !(m_ > kLShift || x_ == kAltGrBit));
            } else if (!name_item(text, i, item)) {
                // i still points at the start of the item, so the returned count shows where the
                // text stopped making sense.
                break;
            }
            first_item_ = false;
            i = end;
        }
    }
    while (depth_ > 0) pop();
    // Must follow the last pop, since the breaks sent there may complete a pair.
    cancel_pass();
    return static_cast<int>(i);
}

}  // namespace

int text_to_scan_codes(uint8_t* out, std::string_view text, int out_size, uint8_t initial_modifiers,
                       bool make_only) {
    // Without a buffer nothing is written, but the text is still parsed and the number of
    // converted characters returned.
    if (out == nullptr) out_size = 0;
    Converter conv(out, out_size, initial_modifiers, make_only);
    return conv.run(text);
}

}  // namespace keytext
