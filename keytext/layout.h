// Keyboard languages, scan-code vocabulary and the character-to-key tables with which text is
// turned into key strokes. The tables are fixed data shared by the editor and the compiler.
#pragma once

#include <cstdint>
#include <string_view>

namespace keytext {

// Keyboard language indexes, as stored in the global `language`.
enum Language : uint8_t { US, GR, FR, UK, SG, SF, IT, SP };
inline constexpr int kLanguageCount = 8;

// Short name of a language ("US" ... "SP"); empty for an index outside 0-7.
std::string_view language_name(int language);
// 1 when the language's default lock mode is shift lock (GR, FR), else 0 (caps lock).
uint8_t default_shiftlock(int language);

// Control bytes that the keyboard acts upon instead of sending them.
inline constexpr uint8_t kBeep = 0xFF;
inline constexpr uint8_t kDelay = 0xFE;
inline constexpr uint8_t kLedOff = 0xFD;
inline constexpr uint8_t kLedOn = 0xFC;
inline constexpr uint8_t kNoData = 0xFB;
inline constexpr uint8_t kAck = 0xFA;

// Modifier classes of a character-to-key entry: how the character is typed.
enum KeyClass : uint8_t {
    kPlain = 1,           // without any modifier
    kShifted = 2,         // with Shift
    kCtrl = 3,            // with Ctrl
    kAlt = 4,             // with Alt
    kAltGr = 5,           // with AltGr
    kLower = 6,           // lower-case letter, depends on the caps state
    kUpper = 7,           // upper-case letter, depends on the caps state
    kPadDigit = 8,        // keypad digit whatever the Num Lock state
    kCapsOn = 9,          // caps lock on, no Shift
    kCapsOnShifted = 10,  // caps lock on and Shift
    kPadCursor = 11,      // keypad cursor key whatever the Num Lock state
};

// Dead-key indexes of a character-to-key entry (bits 12-15).
enum DeadKeyIndex : uint8_t { kNoDead, kGrave, kAcute, kCircumflex, kDiaeresis, kTilde };

// A character-to-key entry split into its fields; entry 0 means the layout has no key.
struct KeyEntry {
    uint16_t raw;
    uint8_t scan() const { return raw & 0xFF; }
    uint8_t key_class() const { return (raw >> 8) & 0x0F; }
    uint8_t dead() const { return raw >> 12; }
};

// Character-to-key entry of `ch` in `language` (0 for a language outside 0-7).
KeyEntry char_to_key(int language, uint8_t ch);

// The key that produces a dead accent: its modifier class and scan codes (count 0 when the
// language has no such dead key).
struct DeadKey {
    uint8_t key_class;
    uint8_t count;
    uint8_t codes[2];
};

// Dead key `index` (1-7) of `language`; an empty entry for indexes without a dead key.
DeadKey dead_key(int language, int index);

// Key number (1-129 of the PC 101/102-key layout) of a make code; `extended` selects the
// E0-prefixed codes. 0 when the code names no key.
int key_number(uint8_t code, bool extended = false);

}  // namespace keytext
