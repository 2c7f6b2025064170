// The byte interpreter: follows a content byte by byte like a PC keyboard driver and returns
// the text piece of each byte, composing dead-key accents.
#include <cstdio>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "keytext/content_to_text.h"
#include "keytext/key_display.h"
#include "keytext/layout.h"

using namespace core;

namespace keytext {

// Carries everything that one call of scan2ascii leaves for the next: held modifiers, locks, a
// pending prefix, a pending dead key and the Alt digits. There is one such state, so a content has
// to be finished before init_keyb starts another.
KeybState keyb;

bool keyb_ctrl_or_alt() {
    return (keyb.state & (kStCtrl | kStAlt)) != 0;
}

namespace {

// Steps of the stroke pattern that text conversion produces after a dead key.
enum DeadStep : uint8_t {
    kSkipOwn,        // the dead key's own break codes are skipped
    kLevel0Shifted,  // Shift was released: the next key shows level 0, then Shift is up
    kAfterAltGr,     // AltGr was released: the next key shows level 0, or Shift follows
    kLevel1Shifted,  // Shift was pressed after AltGr: the next key shows level 1
};

// Composition per display dead-key index 0-6 (grave, acute, circumflex, diaeresis, tilde,
// cedilla, ring): base characters and the composed characters; the blank gives the accent.
struct Composition {
    // The two strings run in parallel: the position of a character in base picks its result in
    // composed. With grave, 'e' is at position 1 and gives 8A. Both strings of a row must keep the
    // same length.
    std::string_view base;
    std::string_view composed;
};
constexpr Composition kCompositions[7] = {
    {"aeiou ", "\x85\x8A\x8D\x95\x97`"},
    {"aeiouE ", "\xA0\x82\xA1\xA2\xA3\x90'"},
    {"aeiou ", "\x83\x88\x8C\x93\x96^"},
    {"aeiouyAOU ", "\x84\x89\x8B\x94\x81\x98\x8E\x99\x9A\xF9"},
    {"nN ", "\xA4\xA5~"},
    {"cC", "\x87\x80"},
    {"aA ", "\x86\x8F\xF8"},
};

bool shift_down() {
    return (keyb.state & (kStRShift | kStLShift)) != 0;
}

// "{\x1E}", or after a prefix "{\xE0+\x1E}".
std::string hex_piece(const char* prefix, uint8_t b) {
    std::string piece = prefix;
    piece += "\\x";
    append_hex(piece, b);
    piece += '}';
    return piece;
}

// A make code whose piece comes from the display tables (character keys and the rest).
bool is_character_key(uint8_t c) {
    // The codes left out are the modifiers 1D, 2A, 36 and 38, the locks 3A, 45 and 46, and 54 and
    // 55. scan2ascii has to see them itself, since they change state or have a piece of their own.
    return c >= 0x01 && c <= 0x58 && c != 0x55 && c != 0x1D && c != 0x2A && c != 0x36 &&
           c != 0x38 && c != 0x3A && c != 0x45 && c != 0x46 && c != 0x54;
}

// Needs a non-empty piece. A base character is replaced by its composed form. For another one the
// accent goes in front, so grave and 't' give "`t". A row without a blank, as for the cedilla,
// leaves such a piece unchanged. In each case the dead key is used up.
std::string compose(std::string piece) {
    const Composition& comp = kCompositions[keyb.dead];
    const size_t at = comp.base.find(piece[0]);
    const size_t blank = comp.base.find(' ');
    if (at != std::string_view::npos) {
        piece = std::string(1, comp.composed[at]);
        // The apostrophe can come only from the blank of the acute row. On SP the accent is shown
        // as EF instead.
        if (language == SP && piece[0] == '\'') piece[0] = static_cast<char>(0xEF);
    } else if (blank != std::string_view::npos) {
        char accent = comp.composed[blank];
        if (language == SP && accent == '\'') accent = static_cast<char>(0xEF);
        piece.insert(piece.begin(), accent);
    }
    keyb.dead = kDeadIdle;
    return piece;
}

// Index 0-6 of the dead key that make code `c` is in the current state, or -1.
int dead_key_of(uint8_t c) {
    // The layout numbers its dead keys from 1 and the composition table from 0, hence the index -
    // 1 below.
    for (int index = 1; index <= 5; ++index) {
        const DeadKey d = dead_key(language, index);
        if (d.count == 0 || d.codes[0] != c) continue;
        const bool needs_shift = d.key_class == kShifted;
        const bool needs_altgr = d.key_class == kAltGr;
        // Shift and AltGr must both match exactly. If they do not, the search goes on, because the
        // same key may carry another dead key in a different state.
        if (needs_shift == shift_down() && needs_altgr == ((keyb.state & kStAltGr) != 0))
            return index - 1;
    }
    return -1;
}

// The inverse of kPadDigits in the text conversion. The keypad codes between the digits, 4A and
// 4E, give -1.
constexpr int pad_digit(uint8_t c) {
    switch (c) {
        case 0x47:
            return 7;
        case 0x48:
            return 8;
        case 0x49:
            return 9;
        case 0x4B:
            return 4;
        case 0x4C:
            return 5;
        case 0x4D:
            return 6;
        case 0x4F:
            return 1;
        case 0x50:
            return 2;
        case 0x51:
            return 3;
        case 0x52:
            return 0;
        default:
            return -1;
    }
}

// Level 0 is the plain key, 1 the shifted one and 2 the one under caps lock, as character_piece
// asks for them.
std::string level_string(uint8_t c, int level) {
    return std::string(name_of(key_number(c), level));
}

// Piece of a character key make code (the dead-key composition not yet applied).
std::string character_piece(uint8_t c) {
    // AltGr is tested before Alt and caps lock, so it decides alone when several are active. A key
    // without an AltGr character falls back to its plain level.
    if (keyb.state & kStAltGr) {
        const uint8_t ch = altgr_char(language, c);
        // Unescaped, the brace would open a group when the text is converted again.
        if (ch == '{') return "\\{";
        if (ch != 0) return std::string(1, static_cast<char>(ch));
        return level_string(c, 0);
    }
    if (keyb.state & kStAlt) {
        // With Ctrl also down, the keypad keys are not taken as digits of an Alt code.
        if (keyb.state & kStCtrl) return c == 0x53 ? "{Del}" : level_string(c, 0);
        const int digit = pad_digit(c);
        if (digit >= 0) {
            // The digit gives no piece of its own. For 38 4D CD 4C CC B8 the digits 6 and 5 are
            // gathered here, and the break of Alt returns "{Alt65}".
            keyb.alt_value = keyb.alt_value * 10 + static_cast<unsigned>(digit);
            // The text stops growing at 38 characters, which is "{Alt" and 34 digits, while
            // alt_value goes on taking digits.
            if (keyb.alt_text.size() < 38) keyb.alt_text += static_cast<char>('0' + digit);
            return {};
        }
        // A key that is no digit discards the digits gathered so far, so the break of Alt then
        // returns a plain "}" unless new digits follow.
        keyb.alt_text = "{Alt";
        keyb.alt_value = 0;
        return level_string(c, 0);
    }
    if (keyb.state & kStCapsOn) {
        if ((language == SG || language == SF) && (c == 0x1A || c == 0x27 || c == 0x28)) {
            // Fixed capitals of the umlaut keys: SG without Shift, SF with Shift.
            static constexpr char kPlainCaps[] = {'\x9A', '\x99', '\x8E'};
            static constexpr char kOtherCaps[] = {'\xD4', '\x90', '\xB7'};
            const int i = c == 0x1A ? 0 : c == 0x27 ? 1 : 2;
            // For SG this is true without Shift, for SF with it. The index i follows the order of
            // the keys 1A, 27, 28 in both tables.
            const bool plain = (language == SG) != shift_down();
            return std::string(1, plain ? kPlainCaps[i] : kOtherCaps[i]);
        }
        // Shift undoes caps lock here, so the key shows its plain level.
        return level_string(c, shift_down() ? 0 : 2);
    }
    return level_string(c, shift_down() ? 1 : 0);
}

// Lock keys: bit of the lock, bit of the held key, make and break pieces.
std::string lock_key(bool brk, uint16_t lock, uint16_t held, const char* make_piece,
                     const char* break_piece) {
    // The lock changes on the make code. The break ends just the held state.
    if (brk) {
        keyb.state &= ~held;
        return break_piece;
    }
    // With Ctrl down the key does not act as a lock, so neither the state nor the text changes.
    // The emitter of the text conversion follows the same rule.
    if (keyb.state & kStCtrl) return {};
    keyb.state |= held;
    // In shift-lock mode the key can switch the lock on but not off again. Pressing a Shift is
    // what clears it, in the modifier lambda of scan2ascii.
    if (lock == kStCapsOn && shift_lock)
        keyb.state |= lock;
    else
        keyb.state ^= lock;
    return make_piece;
}

// The stroke patterns after a dead key; true when `b` was taken up here with piece `out`.
bool dead_pattern(uint8_t b, std::string& out) {
    const bool prefix = (keyb.extra & (kExE0 | kExE1)) != 0;
    const uint8_t c = b & 0x7F;
    const bool brk = (b & 0x80) != 0;
    switch (keyb.dead_step) {
        case kSkipOwn:
            if (!prefix && b == (keyb.dead_code | 0x80)) return true;
            // The break is swallowed, but kStLShift stays set until the next byte that is not a
            // prefix ends the pattern.
            if (!prefix && b == 0xAA) {
                keyb.dead_step = kLevel0Shifted;
                return true;
            }
            // The E0 came with the call before and was only noted in keyb.extra. It must be
            // cleared here, since taking up B8 bypasses the branch of scan2ascii that normally
            // uses up the prefix.
            if ((keyb.extra & kExE0) && b == 0xB8) {
                keyb.extra &= ~kExE0;
                keyb.state &= ~kStAltGr;
                keyb.dead_step = kAfterAltGr;
                return true;
            }
            return false;
        case kAfterAltGr:
            if (!prefix && b == 0x2A) {
                keyb.state |= kStLShift;
                keyb.dead_step = kLevel1Shifted;
                return true;
            }
            [[fallthrough]];
        case kLevel0Shifted:
        case kLevel1Shifted: {
            // Both flags must be read before dead_step is reset below.
            const bool level1 = keyb.dead_step == kLevel1Shifted;
            const bool shifted = keyb.dead_step != kAfterAltGr;
            // A prefix says nothing about the key yet, so the step is kept and judged with the
            // byte that follows.
            if (b == 0xE0 || b == 0xE1) return false;
            keyb.dead_step = kSkipOwn;
            // The Shift of the pattern is up again once its character is typed.
            if (shifted) keyb.state &= ~kStLShift;
            // The byte goes on to the normal handling. The dead key stays pending and is composed
            // with a later character.
            if (prefix || brk || !is_character_key(c)) return false;
            // The level comes from the pattern and not from keyb.state, which may still show the
            // Shift of the dead key as down.
            std::string piece = level_string(c, level1 ? 1 : 0);
            // A key without a name shows nothing and leaves the dead key pending.
            out = piece.empty() ? piece : compose(piece);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

void init_keyb(uint8_t flags) {
    keyb = KeybState{};
    // Bit 80 of the flags is dropped. The lock bits stay, so a level that starts with caps lock on
    // shows its keys accordingly.
    keyb.state = flags & 0x7F;
    keyb.alt_text = "{Alt";
}

std::string scan2ascii(uint8_t b) {
    const uint8_t c = b & 0x7F;
    const bool brk = (b & 0x80) != 0;

    // This has to come first: the breaks of Shift and AltGr that belong to a dead-key stroke would
    // otherwise give a closing brace of their own.
    if (keyb.dead != kDeadIdle) {
        std::string piece;
        if (dead_pattern(b, piece)) return piece;
    }

    // These values are compared as whole bytes, before the byte is split into code and break bit,
    // and they drop a pending prefix.
    switch (b) {
        case kBeep:
            keyb.extra &= ~(kExE0 | kExE1);
            return "{Beep}";
        case kDelay:
            keyb.extra &= ~(kExE0 | kExE1);
            return "{Delay}";
        case kNoData:
            keyb.extra &= ~(kExE0 | kExE1);
            return "{NO_DATA}";
        case kLedOn:
            keyb.extra &= ~(kExE0 | kExE1);
            return "{LED_ON}";
        case kLedOff:
            keyb.extra &= ~(kExE0 | kExE1);
            return "{LED_OFF}";
        case kAck:
            keyb.extra &= ~(kExE0 | kExE1);
            keyb.extra |= kExAck;
            return "{ACK}";
        case 0xE0:
            keyb.extra |= kExE0;
            return {};
        case 0xE1:
            keyb.extra |= kExE1;
            return {};
        default:
            break;
    }

    if (keyb.extra & kExE0) {
        // The prefix holds for exactly one byte, whatever that byte turns out to be.
        keyb.extra &= ~kExE0;
        struct Ext {
            uint8_t code;
            // Tells whether bit belongs to keyb.extra or to keyb.state.
            bool in_extra;
            uint16_t bit;
            const char* piece;
        };
        static constexpr Ext kExt[] = {
            {0x1D, false, kStRCtrl, "{RCtrl+"},    {0x38, false, kStAltGr, "{AltGr+"},
            {0x5B, false, kStLWin, "{LWIN+"},      {0x5C, false, kStRWin, "{RWIN+"},
            {0x5D, true, kExApp, "{APP+"},         {0x2A, true, kExE0Shift, "{E0Shift+"},
            {0x36, true, kExE0Shift, "{E0Shift+"},
        };
        for (const Ext& e : kExt) {
            if (e.code != c) continue;
            const bool is_down = e.in_extra ? (keyb.extra & e.bit) != 0 : (keyb.state & e.bit) != 0;
            // A repeated make and a break without a make both give nothing, so each group opened
            // by these keys is closed once.
            if (!brk && !is_down) {
                if (e.in_extra)
                    keyb.extra |= static_cast<uint8_t>(e.bit);
                else
                    keyb.state |= e.bit;
                return e.piece;
            }
            if (brk && is_down) {
                if (e.in_extra)
                    keyb.extra &= static_cast<uint8_t>(~e.bit);
                else
                    keyb.state &= static_cast<uint16_t>(~e.bit);
                return "}";
            }
            return {};
        }
        if (c == 0x46) return brk ? std::string() : std::string("{Break}");
        if (brk) return {};
        switch (c) {
            case 0x1C:
            case 0x35:
            case 0x37:
            case 0x47:
            case 0x48:
            case 0x49:
            case 0x4B:
            case 0x4D:
            case 0x4F:
            case 0x50:
            case 0x51:
            case 0x52:
            case 0x53:
                return std::string(name_of(key_number(c, true), 0));
            default:
                return hex_piece("{\\xE0+", b);
        }
    }

    if (keyb.extra & kExE1) {
        // The prefix outlives modifier codes. The Pause sequence E1 1D 45 E1 9D C5 therefore gives
        // "{Pause}" at 45 and nothing for the other bytes, and its 1D does not count as Ctrl.
        if (c == 0x2A || c == 0x36 || c == 0x1D || c == 0x38) return {};
        keyb.extra &= ~kExE1;
        if (c == 0x45) return brk ? std::string() : std::string("{Pause}");
        return hex_piece("{\\xE1+", b);
    }

    if (!brk) {
        // Reached only without a prefix. Nothing is returned for the dead key itself, as its
        // accent appears with the next character.
        const int dead = dead_key_of(c);
        if (dead >= 0) {
            keyb.dead = static_cast<uint8_t>(dead);
            keyb.dead_code = c;
            keyb.dead_step = kSkipOwn;
            return {};
        }
    }

    auto modifier = [brk](uint16_t bit, const char* piece) -> std::string {
        if (brk) {
            keyb.state &= ~bit;
            return "}";
        }
        // In shift-lock mode pressing a Shift releases the lock, just as Converter::emit tracks
        // it.
        if (shift_lock && (bit == kStLShift || bit == kStRShift)) keyb.state &= ~kStCapsOn;
        keyb.state |= bit;
        return piece;
    };
    switch (c) {
        case 0x1D:
            return modifier(kStCtrl, "{Ctrl+");
        case 0x2A:
            return modifier(kStLShift, "{Shift+");
        case 0x36:
            return modifier(kStRShift, "{RShift+");
        case 0x38:
            if (brk) {
                keyb.state &= ~kStAlt;
                // More than the four characters of "{Alt" means that digits were gathered while
                // Alt was down.
                if (keyb.alt_text.size() > 4) return keyb.alt_text + "}";
                return "}";
            }
            keyb.alt_text = "{Alt";
            keyb.alt_value = 0;
            keyb.state |= kStAlt;
            return "{Alt+";
        case 0x3A:
            return shift_lock ? lock_key(brk, kStCapsOn, kStCapsHeld, "{MakeSHIFTLOCK}",
                                         "{BreakSHIFTLOCK}")
                              : lock_key(brk, kStCapsOn, kStCapsHeld, "{MakeCAPS}", "{BreakCAPS}");
        case 0x45:
            return lock_key(brk, kStNumOn, kStNumHeld, "{MakeNUM}", "{BreakNUM}");
        case 0x46:
            return lock_key(brk, kStScrollOn, kStScrollHeld, "{MakeSCROLL}", "{BreakSCROLL}");
        case 0x54:
            if (brk)
                keyb.state &= ~kStSysHeld;
            else
                keyb.state |= kStSysHeld;
            return brk ? "{BreakSYS}" : "{MakeSYS}";
        default:
            break;
    }

    // The make has already shown the key, so its break adds no text.
    if (brk) return {};
    if (c == 0x55 || c > 0x58 || c == 0) return hex_piece("{", b);

    std::string piece = character_piece(c);
    // An empty piece, such as that of an Alt digit, keeps the dead key waiting for the next
    // visible character.
    if (keyb.dead != kDeadIdle && !piece.empty()) piece = compose(piece);
    return piece;
}

}  // namespace keytext
