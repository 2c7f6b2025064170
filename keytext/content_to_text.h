// Key content to text: scan-code content shown in the text notation that text_to_scan_codes
// reads. scan2ascii interprets bytes like a PC keyboard driver, vbin2ascii joins its pieces,
// bin2ascii checks the text by converting it back and falls back to byte notation. The
// language and lock mode come from the globals `language` and `shift_lock`.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace keytext {

// Bits of the interpreter's state word.
enum : uint16_t {
    kStRShift = 0x0001,
    kStLShift = 0x0002,
    kStCtrl = 0x0004,
    kStAlt = 0x0008,
    kStScrollOn = 0x0010,
    kStNumOn = 0x0020,
    kStCapsOn = 0x0040,
    kStScrollHeld = 0x0080,
    kStNumHeld = 0x0100,
    kStCapsHeld = 0x0200,
    kStSysHeld = 0x0800,
    kStAltGr = 0x1000,
    kStRCtrl = 0x2000,
    kStLWin = 0x4000,
    kStRWin = 0x8000,
};
// Bits of the interpreter's extra flags.
enum : uint8_t {
    kExApp = 0x01,
    kExE0Shift = 0x02,
    kExE0 = 0x04,
    kExE1 = 0x08,
    kExAck = 0x20,
};

inline constexpr uint8_t kDeadIdle = 0xFF;

// State of the byte interpreter, reset by init_keyb.
struct KeybState {
    uint16_t state = 0;
    uint8_t extra = 0;
    std::string alt_text;  // "{Alt" and the keypad digits typed while Alt is held
    unsigned alt_value = 0;
    uint8_t dead = kDeadIdle;  // index 0-6 of a pending dead key
    uint8_t dead_code = 0;     // make code of the pending dead key
    uint8_t dead_step = 0;     // position in the stroke pattern that follows a dead key
};

// The interpreter state used by scan2ascii.
extern KeybState keyb;

// True while Ctrl or Alt is held in the interpreter state.
bool keyb_ctrl_or_alt();

// Clears the interpreter state and sets its modifier bits 01-40 from `flags` (the level value
// of the record being shown).
void init_keyb(uint8_t flags);

// Text piece for content byte `b` (possibly empty), updating the interpreter state.
std::string scan2ascii(uint8_t b);

// Text for `content` (ending at its first zero byte) on a level with value `flags`, without
// the reconversion check.
std::string vbin2ascii(std::span<const uint8_t> content, uint8_t flags);

// Display text for `content` on a level with value `flags`: the vbin2ascii text when it
// converts back to the content, else the byte notation "{\xNN}...".
std::string bin2ascii(std::span<const uint8_t> content, uint8_t flags);
// The same from `text`, the vbin2ascii text of `content` already made (so that one record's
// text is made once for all that look at it).
std::string bin2ascii_of(std::string text, std::span<const uint8_t> content, uint8_t flags);

// The upper-case hexadecimal digits of byte notation.
inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// Appends the two upper-case hexadecimal digits of `b`: byte notation without printf.
inline void append_hex(std::string& out, uint8_t b) {
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0x0F];
}

}  // namespace keytext
