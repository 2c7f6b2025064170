// The key wait: every key, mouse click on a registered region and time-out becomes one 16-bit
// key code. Also the key-code names, the translation table and the key-wait settings.
#pragma once

#include <array>
#include <cstdint>

namespace tui {

struct MouseRegion;  // tui/mouse.h

// Key codes returned by `wait_key` (characters 32-255 are themselves).
enum KeyCode : uint16_t {
    kKeyNone = 0,
    kKeySection = 21,    // the section sign
    kKeyCloseBox = 990,  // click on a frame's close box
    kKeyMouseRelease = 993,
    kKeyMouseLeft = 994,   // the held button left its region
    kKeyMouseUp = 995,     // left release
    kKeyRightUp = 996,     // right release
    kKeyOtherFrame = 997,  // mouse event in another frame (dialogs)
    kKeyInside = 998,      // left click on a frame's inside or the bare screen
    kKeyTimeout = 999,
    kKeyF1 = 1001,       // F1-F12: 1001-1012
    kKeyShiftF1 = 1021,  // 1021-1032
    kKeyCtrlF1 = 1041,   // 1041-1052
    kKeyAltF1 = 1061,    // 1061-1072
    kKeyF10 = 1010,
    kKeyF12 = 1012,
    kKeyNotInCodePage = 1080,  // a character typed that code page 437 does not have
    kKeyAltTab = 1090,
    kKeyTab = 1091,
    kKeyShiftTab = 1092,
    kKeyEnter = 1093,
    kKeyAltEnter = 1094,
    kKeyAltKpEnter = 1095,
    kKeyCtrlEnter = 1096,
    kKeyEsc = 1097,
    kKeyBackspace = 1098,
    kKeyShiftEsc = 1099,
    kKeyAltEsc = 1100,
    kKeyCtrlA = 1101,  // Ctrl-A to Ctrl-Z: 1101-1126
    kKeyAltSpace = 1200,
    kKeyAltA = 1201,  // Alt-A to Alt-Z: 1201-1226
    kKeyAltX = 1224,
    kKeyAltMinus = 1230,
    kKeyAltDown = 1250,  // the Alt key went down alone
    kKeyAltUp = 1251,    // the Alt key went up
    kKeyAlt1 = 1301,     // Alt-1 to Alt-9, Alt-0: 1301-1310
    // Navigation keys, numbered like the keypad; + 100 Ctrl, + 200 Alt, + 300 Scroll Lock
    // (window moving), + 400 Shift, + 500 Shift-Ctrl, + 550 Shift-Alt.
    kKeyIns = 1400,
    kKeyEnd = 1401,
    kKeyDown = 1402,
    kKeyPgDn = 1403,
    kKeyLeft = 1404,
    kKeyCentre = 1405,
    kKeyRight = 1406,
    kKeyHome = 1407,
    kKeyUp = 1408,
    kKeyPgUp = 1409,
    kKeyDel = 1410,
    kKeyTrack = 1413,  // click on a scroll bar's track
    kKeyCtrlNav = 1500,
    kKeyCtrlLeft = 1504,
    kKeyCtrlRight = 1506,
    kKeyCtrlPgDn = 1503,
    kKeyCtrlPgUp = 1509,
    kKeyAltNav = 1600,
    kKeyMoveNav = 1700,  // 1700-1710 Scroll Lock navigation; 1705 also a frame-border click
    kKeyFrameGrab = 1705,
    kKeyShiftNav = 1800,
    kKeyShiftCtrlNav = 1900,
    kKeyShiftAltNav = 1950,
    kKeyMenuTitle = 5100,  // 5100-5354: menu-bar title clicks
};

// Internal key number (0-255) to key code.
extern const std::array<uint16_t, 256> bios_key_codes;
// BIOS scan code of a key that delivers character 0, to its key number.
extern const std::array<uint8_t, 256> scan_key_number;

extern uint16_t key_wait_seconds;  // key wait limit in seconds; 0 waits for ever
extern uint16_t right_status;      // key code of a right-button press (initially 1001, help)

// `wait_key` modes.
enum KeyWaitMode : int {
    kKeyWaitInstall = 1,  // install keyboard and mouse handling
    kKeyWaitRemove = 2,   // remove it
    kKeyWaitMenu = 10,    // wait for a key code with menu-bar handling and help
    kKeyWaitPlain = 11,   // wait with help, without the menu bar
};

// The key wait (only the low byte of `mode` counts). `record`, when not null, receives the
// mouse region that produced a mouse event, or 0 in its first byte for a keyboard key. F1
// (and a right click while `right_status` is 1001) shows help and is never returned.
int wait_key(int mode, MouseRegion* record);

// One keyboard read that never waits: the key code of a waiting key, or 0. Alt going down or
// up alone gives 1250 or 1251.
int read_keyboard();

// True between `wait_key` modes 1 and 2.
bool key_wait_installed();

}  // namespace tui
