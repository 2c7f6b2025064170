// Terminal keys to BIOS key words: scan codes of the US layout and the enhanced keyboard's
// codes for grey keys, function keys and their Shift, Ctrl and Alt forms.
#include "platform/bios_keys.h"

#include <array>
#include <cstring>

namespace platform {
namespace {

// Scan codes of the printable ASCII characters 20h-7Eh on a US keyboard.
constexpr std::array<uint8_t, 95> kAsciiScan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

// Grey navigation keys, in TermKey order from kUp: plain, Ctrl and Alt scan codes.
struct NavScan {
    uint8_t plain, ctrl, alt;
};
constexpr std::array<NavScan, 11> kNavScan = {{
    {0x48, 0x8D, 0x98},  // Up
    {0x50, 0x91, 0xA0},  // Down
    {0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x74, 0x9D},  // Right
    {0x47, 0x77, 0x97},  // Home
    {0x4F, 0x75, 0x9F},  // End
    {0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x93, 0xA3},  // Del
    {0x49, 0x84, 0x99},  // PgUp
    {0x51, 0x76, 0xA1},  // PgDn
    {0x4C, 0x8F, 0x00},  // keypad centre
}};

// Function keys F1-F12: plain, Shift, Ctrl and Alt scan codes.
struct FnScan {
    uint8_t plain, shift, ctrl, alt;
};
constexpr std::array<FnScan, 12> kFnScan = {{
    {0x3B, 0x54, 0x5E, 0x68},
    {0x3C, 0x55, 0x5F, 0x69},
    {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B},
    {0x3F, 0x58, 0x62, 0x6C},
    {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E},
    {0x42, 0x5B, 0x65, 0x6F},
    {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71},
    {0x85, 0x87, 0x89, 0x8B},
    {0x86, 0x88, 0x8A, 0x8C},
}};

uint8_t shift_flags_of(uint8_t mods) {
    uint8_t f = 0;
    if (mods & kModShift) f |= kLeftShift;
    if (mods & kModAlt) f |= kAlt;
    if (mods & kModCtrl) f |= kCtrl;
    return f;
}

InputEvent make(uint8_t scan, uint8_t ch, uint8_t flags) {
    InputEvent e;
    e.kind = InputEvent::kKey;
    e.word = static_cast<uint16_t>(scan << 8 | ch);
    e.flags = flags;
    return e;
}

// Scan code of Alt with a character key: the top-row digits, minus and equals have their own.
uint8_t alt_scan(uint8_t ch) {
    if (ch >= '1' && ch <= '9') return static_cast<uint8_t>(0x78 + ch - '1');
    if (ch == '0') return 0x81;
    if (ch == '-') return 0x82;
    if (ch == '=') return 0x83;
    return kAsciiScan[ch - 0x20];
}

}  // namespace

InputEvent bios_control(uint8_t byte) {
    switch (byte) {
        case 0x08:
        case 0x7F:
            return make(0x0E, 0x08, 0);
        case 0x09:
            return make(0x0F, 0x09, 0);
        case 0x0D:
            return make(0x1C, 0x0D, 0);
        case 0x0A:
            return make(0x1C, 0x0A, kCtrl);
        case 0x1B:
            return make(0x01, 0x1B, 0);
        case 0x00:
            return make(0x03, 0x00, kCtrl);
        default:
            break;
    }
    if (byte >= 1 && byte <= 26) return make(kAsciiScan['a' + byte - 1 - 0x20], byte, kCtrl);
    static constexpr uint8_t kRest[] = {0x1A, 0x2B, 0x1B, 0x07, 0x0C};  // 1Bh-1Fh
    if (byte >= 0x1B && byte <= 0x1F) return make(kRest[byte - 0x1B], byte, kCtrl);
    return make(0, byte, 0);
}

InputEvent bios_key(TermKey key, uint8_t ch, uint8_t mods) {
    const uint8_t flags = shift_flags_of(mods);
    const bool shift = mods & kModShift, alt = mods & kModAlt, ctrl = mods & kModCtrl;
    switch (key) {
        case TermKey::kChar:
            if (ch == ' ') return make(0x39, ' ', flags);
            if (ch > 0x20 && ch < 0x7F) {
                if (alt) return make(alt_scan(ch), 0, flags);
                if (ctrl && ((ch | 0x20) >= 'a' && (ch | 0x20) <= 'z')) {
                    InputEvent e = bios_control(static_cast<uint8_t>((ch | 0x20) - 'a' + 1));
                    e.flags = flags;
                    return e;
                }
                return make(kAsciiScan[ch - 0x20], ch, flags);
            }
            if (ch == 0x15) return make(0x04, 0x15, flags);  // the section sign
            return make(0, ch, flags);
        case TermKey::kEnter:
            return alt ? make(0x1C, 0, flags) : make(0x1C, ctrl ? 0x0A : 0x0D, flags);
        case TermKey::kKpEnter:
            return alt ? make(0xA6, 0, flags) : make(0xE0, ctrl ? 0x0A : 0x0D, flags);
        case TermKey::kTab:
            if (alt) return make(0xA5, 0, flags);
            if (ctrl) return make(0x94, 0, flags);
            return shift ? make(0x0F, 0, flags) : make(0x0F, 0x09, flags);
        case TermKey::kBackspace:
            if (alt) return make(0x0E, 0, flags);
            return make(0x0E, ctrl ? 0x7F : 0x08, flags);
        case TermKey::kEsc:
            return alt ? make(0x01, 0, flags) : make(0x01, 0x1B, flags);
        default:
            break;
    }
    const int k = static_cast<int>(key);
    if (k >= static_cast<int>(TermKey::kUp) && k <= static_cast<int>(TermKey::kCentre)) {
        const NavScan& s = kNavScan[k - static_cast<int>(TermKey::kUp)];
        const uint8_t grey = key == TermKey::kCentre ? 0 : 0xE0;
        if (alt) return make(s.alt, 0, flags);
        if (ctrl) return make(s.ctrl, grey, flags);
        return make(s.plain, grey, flags);
    }
    const int n = k - static_cast<int>(TermKey::kF1);
    if (n >= 0 && n < 12) {
        const FnScan& s = kFnScan[n];
        if (alt) return make(s.alt, 0, flags);
        if (ctrl) return make(s.ctrl, 0, flags);
        if (shift) return make(s.shift, 0, flags);
        return make(s.plain, 0, flags);
    }
    return make(0, 0, flags);
}

}  // namespace platform
