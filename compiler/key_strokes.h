// A key content as the host sees it: the keys pressed, each with the Shift, Ctrl, Alt and
// AltGr keys held at the time, for contents sent on a level whose keys are held already.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace ktbc {

// Make codes of the modifier keys (set 1).
inline constexpr uint8_t kShiftMake = 0x2A, kRShiftMake = 0x36, kCtrlMake = 0x1D, kAltMake = 0x38;

// The keys held during a stroke.
enum : uint8_t { kHeldShift = 1, kHeldCtrl = 2, kHeldAlt = 4, kHeldAltGr = 8 };

// A key stroke: the key's make code (without its prefix) and the keys held at the time.
struct Stroke {
    uint8_t code;
    bool extended;  // E0 or E1 before it
    uint8_t held;
    bool operator==(const Stroke&) const = default;
};

// The strokes of `content` sent while the level's keys `level_held` (level bits 02 Shift,
// 04 Ctrl, 08 Alt) are down. The control bytes FB-FF count as strokes.
std::vector<Stroke> strokes(std::span<const uint8_t> content, uint8_t level_held);

}  // namespace ktbc
