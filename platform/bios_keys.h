// The BIOS key words of an enhanced PC keyboard for the keys a terminal reports.
#pragma once

#include <cstdint>

#include "platform/console.h"

namespace platform {

// Keys as a terminal names them.
enum class TermKey : uint8_t {
    kChar,  // a character (CP437 byte)
    kEnter,
    kKpEnter,
    kTab,
    kBackspace,
    kEsc,
    kUp,
    kDown,
    kLeft,
    kRight,
    kHome,
    kEnd,
    kIns,
    kDel,
    kPgUp,
    kPgDn,
    kCentre,
    kF1,  // kF1 + n - 1 is Fn, up to F12
};

// Modifier bits as terminals number them (xterm parameter - 1).
enum TermMod : uint8_t { kModShift = 1, kModAlt = 2, kModCtrl = 4 };

// The key event a PC keyboard would deliver: BIOS word and shift flags. `ch` is the CP437
// character for kChar; `mods` a combination of TermMod.
InputEvent bios_key(TermKey key, uint8_t ch, uint8_t mods);

// The key word of a character typed on the terminal that code page 437 lacks (no PC key
// gives it), so that the program can refuse it instead of losing it unseen; the event carries
// the character for the fields that take any (file names).
inline constexpr uint16_t kWordNotInCodePage = 0xFF00;

// A control byte (0-31 or 127) typed on a terminal as the BIOS key event for it.
InputEvent bios_control(uint8_t byte);

}  // namespace platform
