// BIOS key words for scripting the field, dialog and menu tests.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/console.h"
#include "platform/headless_console.h"

namespace tui::kw {

constexpr uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kTab = 0x0F09, kBackspace = 0x0E08;
constexpr uint16_t kLeft = 0x4B00, kRight = 0x4D00, kUp = 0x4800, kDown = 0x5000;
constexpr uint16_t kHome = 0x4700, kEnd = 0x4F00, kIns = 0x5200, kDel = 0x5300;
constexpr uint16_t kPgDn = 0x5100;
constexpr uint16_t kF2 = 0x3C00, kF3 = 0x3D00, kF4 = 0x3E00, kF5 = 0x3F00, kF10 = 0x4400;
constexpr uint16_t kCtrlF3 = 0x6000, kAltF3 = 0x6A00;
constexpr uint16_t kCtrlY = 0x1519;
constexpr uint8_t kShift = platform::kLeftShift;

// Alt with a letter key: the BIOS word carries the scan code and character 0.
constexpr uint16_t alt(char letter) {
    constexpr uint8_t scans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                   0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                   0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    return static_cast<uint16_t>(scans[letter - 'a'] << 8);
}

inline void type(platform::HeadlessConsole& con, std::string_view text) {
    for (char c : text) con.key(static_cast<uint8_t>(c));
}

}  // namespace tui::kw
