// Tests of the key wait: key codes, Alt alone, time-outs, help keys, window moving, modes.
#include "tui/keys.h"

#include "platform/bios_keys.h"
#include "testing/tui_fixture.h"
#include "tui/console_bios.h"
#include "tui/help.h"
#include "tui/mouse.h"

namespace tui {
namespace {

using platform::kAlt;
using platform::kCtrl;
using platform::kLeftShift;
using platform::kScrollLock;

class KeysTest : public TuiTest {
  protected:
    void SetUp() override {
        TuiTest::SetUp();
        wait_key(kKeyWaitInstall, nullptr);
    }
    int key(uint16_t word, uint8_t flags = 0) {
        con.key(word, flags);
        return wait_key(kKeyWaitPlain, nullptr);
    }
};

struct KeyCase {
    uint16_t word;
    uint8_t flags;
    int code;
};

TEST_F(KeysTest, BiosWordsBecomeKeyCodes) {
    const KeyCase cases[] = {
        {0x1E61, 0, 'a'},
        {0x0084, 0, 0x84},           // a character typed without a scan code
        {0x011B, 0, 1097},           // Esc
        {0x011B, kLeftShift, 1099},  // Shift-Esc
        {0x1C0D, 0, 1093},           // Enter
        {0xE00D, 0, 1093},           // keypad Enter
        {0x1C0A, kCtrl, 1096},       // Ctrl-Enter
        {0x0E08, 0, 1098},           // Backspace
        {0x0F09, 0, 1091},           // Tab
        {0x0F00, kLeftShift, 1092},  // Shift-Tab
        {0x0415, kLeftShift, 21},    // the section sign
        {0x2E03, kCtrl, 1103},       // Ctrl-C arrives as a key
        {0x2C1A, kCtrl, 1126},       // Ctrl-Z (undo)
        {0x1519, kCtrl, 1125},       // Ctrl-Y (redo)
        {0x1900, kAlt, 1216},        // Alt-P
        {0x2D00, kAlt, 1224},        // Alt-X
        {0x7800, kAlt, 1301},        // Alt-1
        {0x8100, kAlt, 1310},        // Alt-0
        {0x3500, kAlt, 1230},        // Alt with the key of scan code 35h
        {0x2800, kAlt, 1227},
        {0x3920, kAlt, 1200},  // Alt-Space
        {0x0100, kAlt, 1100},  // Alt-Esc
        {0xA500, kAlt, 1090},  // Alt-Tab
        {0x47E0, 0, 1407},     // grey Home
        {0x4700, 0, 1407},     // keypad Home
        {0x48E0, 0, 1408},
        {0x48E0, kLeftShift, 1808},  // Shift-Up
        {0x73E0, kCtrl, 1504},       // Ctrl-Left
        {0x76E0, kCtrl | kLeftShift, 1903},
        {0x9800, kAlt, 1608},  // Alt-Up
        {0x9D00, kAlt | kLeftShift, 1956},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(key(c.word, c.flags), c.code) << std::hex << c.word;
    }
    const KeyCase fkeys[] = {
        {0x3C00, 0, 1002}, {0x4400, 0, 1010}, {0x8600, 0, 1012}, {0x5400, 0, 1021},
        {0x8800, 0, 1032}, {0x5E00, 0, 1041}, {0x8C00, 0, 1072}, {0x6800, 0, 1061},
    };
    for (const KeyCase& c : fkeys) EXPECT_EQ(key(c.word, c.flags), c.code) << std::hex << c.word;
}

TEST_F(KeysTest, PlainServicesPassNoEnhancedOnlyKey) {
    no_mf_bios = 1;
    con.key(0x8500);         // F11
    con.key(0x8D00, kCtrl);  // Ctrl-Up
    con.key(0x4400);         // F10 exists on every keyboard
    EXPECT_EQ(wait_key(kKeyWaitPlain, nullptr), 1010);
    EXPECT_EQ(key(0x48E0), 1408);  // grey Up
}

TEST_F(KeysTest, TerminalKeysReachTheSameCodes) {
    using platform::TermKey;
    struct Case {
        TermKey key;
        uint8_t ch;
        uint8_t mods;
        int code;
    };
    const Case cases[] = {
        {TermKey::kEsc, 0, 0, 1097},
        {TermKey::kEsc, 0, platform::kModShift, 1099},
        {TermKey::kKpEnter, 0, 0, 1093},
        {TermKey::kHome, 0, 0, 1407},
        {TermKey::kPgDn, 0, platform::kModCtrl, 1503},
        {TermKey::kDel, 0, platform::kModShift, 1810},
        {TermKey::kCentre, 0, 0, 1405},
        {TermKey::kChar, 'p', platform::kModAlt, 1216},
        {TermKey::kChar, ' ', platform::kModAlt, 1200},
        {TermKey::kChar, '-', platform::kModAlt, 1230},
        {TermKey::kF1, 0, platform::kModAlt, 1061},
        {static_cast<TermKey>(static_cast<int>(TermKey::kF1) + 11), 0, platform::kModCtrl, 1052},
        {TermKey::kTab, 0, platform::kModShift, 1092},
        {TermKey::kEnter, 0, platform::kModAlt, 1094},
    };
    for (const Case& c : cases) {
        const platform::InputEvent e = platform::bios_key(c.key, c.ch, c.mods);
        EXPECT_EQ(key(e.word, e.flags), c.code) << static_cast<int>(c.key);
    }
}

TEST_F(KeysTest, AltAloneGoesDownAndUp) {
    con.flags(kAlt);
    con.flags(0);
    EXPECT_EQ(wait_key(kKeyWaitPlain, nullptr), 1250);
    EXPECT_EQ(wait_key(kKeyWaitPlain, nullptr), 1251);
    // A key that comes with Alt held is only that key.
    EXPECT_EQ(key(0x2D00, kAlt), 1224);
    EXPECT_EQ(key('a'), 'a');
}

TEST_F(KeysTest, TimeOutAfterTheWaitLimit) {
    key_wait_seconds = 5;
    const int64_t start = platform::now_us();
    EXPECT_EQ(wait_key(kKeyWaitPlain, nullptr), 999);
    EXPECT_EQ(platform::now_us() - start, 5'000'000);
    con.key('z', 0, 4'900'000);
    EXPECT_EQ(wait_key(kKeyWaitPlain, nullptr), 'z');
    key_wait_seconds = 0;
    con.key('q', 0, 3'600'000'000);  // an hour later: no limit, no time-out
    EXPECT_EQ(wait_key(kKeyWaitPlain, nullptr), 'q');
}

TEST_F(KeysTest, HelpKeysShowHelpAndAreNeverReturned) {
    con.key(0x3B00);  // F1 without a help text: nothing
    con.key('a');
    EXPECT_EQ(wait_key(kKeyWaitMenu, nullptr), 'a');
    help_reference = "Some help";
    con.key(0x3B00);
    con.key(0x3B00);  // F1 inside the viewer does nothing
    con.key(0x011B);  // closes the viewer
    con.key('b');
    EXPECT_EQ(wait_key(kKeyWaitPlain, nullptr), 'b');
    EXPECT_EQ(top_frame, 0);
    // A right click with the initial right_status opens help too.
    con.mouse(3, 3, 2);
    con.mouse(3, 3, 0);
    con.key(0x011B, 0, 1000);  // the viewer takes the release, then Esc closes it
    con.key('c');
    EXPECT_EQ(wait_key(kKeyWaitPlain, nullptr), 'c');
    EXPECT_EQ(top_frame, 0);
}

TEST_F(KeysTest, ScrollLockMovesTheCurrentFrame) {
    open(5, 5, 4, 10);
    con.key(0x48E0, kScrollLock);  // up
    con.key(0x4DE0, kScrollLock);  // right
    con.key(0x4700, kScrollLock);  // to the left edge
    con.key(0x4FE0, kScrollLock);  // End: 1701, to the right edge
    con.key(0x4900, kScrollLock);  // PgUp: 1709, to the top
    con.key(0x52E0, kScrollLock);  // Ins: 1700 is returned
    EXPECT_EQ(wait_key(kKeyWaitPlain, nullptr), 1700);
    EXPECT_EQ(frame_descriptors[1].row, 1);
    EXPECT_EQ(frame_descriptors[1].column, 71);
    frame_descriptors[1].flags |= kFixed;
    con.key(0x5000, kScrollLock);
    con.key('x');
    EXPECT_EQ(wait_key(kKeyWaitPlain, nullptr), 'x');
    EXPECT_EQ(frame_descriptors[1].row, 1);
}

TEST_F(KeysTest, ModeErrors) {
    EXPECT_FATAL(110, wait_key(3, nullptr));
    EXPECT_FATAL(111, {
        wait_key(kKeyWaitRemove, nullptr);
        wait_key(kKeyWaitPlain, nullptr);
    });
    EXPECT_EQ(wait_key(kKeyWaitInstall, nullptr), 0);  // a second install does nothing
    EXPECT_EQ(wait_key(kKeyWaitRemove, nullptr), 1);
    EXPECT_EQ(wait_key(kKeyWaitRemove, nullptr), 0);
}

TEST_F(KeysTest, InstallHidesTheCursorAndRemoveRestoresIt) {
    EXPECT_EQ(con.cursor_shape(), platform::kCursorHidden);
    wait_key(kKeyWaitRemove, nullptr);
    EXPECT_EQ(con.cursor_shape(), 0x0607);
}

TEST(KeyTables, BiosKeyCodeGroups) {
    EXPECT_EQ(bios_key_codes[16], 1216);
    EXPECT_EQ(bios_key_codes[30], 1230);
    EXPECT_EQ(bios_key_codes[44], 1090);
    EXPECT_EQ(bios_key_codes[74], 1126);
    EXPECT_EQ(bios_key_codes[86], 1099);
    EXPECT_EQ(bios_key_codes[97], 1410);
    EXPECT_EQ(bios_key_codes[119], 1610);
    EXPECT_EQ(bios_key_codes[152], 1960);
    EXPECT_EQ(bios_key_codes[163], 1710);
    EXPECT_EQ(bios_key_codes[164], 1001);
    EXPECT_EQ(bios_key_codes[211], 1072);
    EXPECT_EQ(bios_key_codes[215], 21);
    // With Scroll Lock the Ctrl navigation keys land on function-key codes: Ctrl-Ins as F1.
    EXPECT_EQ(bios_key_codes[scan_key_number[0x92] + 66], 1001);
}

}  // namespace
}  // namespace tui
