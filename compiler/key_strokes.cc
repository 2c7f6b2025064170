// Following a content byte by byte as a keyboard controller would: modifier makes and breaks
// change what is held, every other make is a stroke.
#include "compiler/key_strokes.h"

#include "core/image_layout.h"

namespace ktbc {

std::vector<Stroke> strokes(std::span<const uint8_t> content, uint8_t level_held) {
    bool shift = level_held & image::kLevelShift, rshift = false;
    bool ctrl = level_held & image::kLevelCtrl, rctrl = false;
    bool alt = level_held & image::kLevelAlt, altgr = false;
    bool e0 = false, e1 = false;
    std::vector<Stroke> out;
    for (const uint8_t b : content) {
        if (b == image::kExtendedPrefix || b == 0xE1) {
            (b == image::kExtendedPrefix ? e0 : e1) = true;
            continue;
        }
        const bool make = (b & 0x80) == 0 || b >= 0xFB;  // FB-FF are the control bytes
        const uint8_t k = b >= 0xFB ? b : b & 0x7F;
        if (e1) {  // the Pause sequence: its Ctrl codes are part of it
            if (k != kCtrlMake) e1 = false;
            if (k != kCtrlMake && make) out.push_back({k, true, 0});
            continue;
        }
        const uint8_t held = static_cast<uint8_t>((shift || rshift ? kHeldShift : 0) |
                                                  (ctrl || rctrl ? kHeldCtrl : 0) |
                                                  (alt ? kHeldAlt : 0) | (altgr ? kHeldAltGr : 0));
        if (e0) {
            e0 = false;
            if (k == 0x2A || k == kRShiftMake) continue;  // the extended keys' own Shift codes
            if (k == kCtrlMake)
                rctrl = make;
            else if (k == kAltMake)
                altgr = make;
            else if (make)
                out.push_back({k, true, held});
            continue;
        }
        if (k == kShiftMake)
            shift = make;
        else if (k == kRShiftMake)
            rshift = make;
        else if (k == kCtrlMake)
            ctrl = make;
        else if (k == kAltMake)
            alt = make;
        else if (make)
            out.push_back({k, false, held});
    }
    return out;
}

}  // namespace ktbc
