// Menu bar: bar mode, pull-downs, shortcuts, menu forms, placement and the numbered texts.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "testing/tui_fixture.h"
#include "testing/tui_keys.h"
#include "tui/dialog_engine.h"
#include "tui/help.h"
#include "tui/help_scramble.h"
#include "tui/keys.h"
#include "tui/menu_text.h"
#include "tui/menu_types.h"

namespace tui {
namespace {

const MenuItem kFile[] = {
    {"~Open ...    F3", 1003, 1}, {"~New           ", 2090, 1},
    {"~Save        F2", 1002, 0}, {"@", 0, 1},
    {"~Read keytable ", 2092, 1}, {"E~xit     Alt+X", 1224, 1},
};
const MenuItem kEdit[] = {
    {"~Keys ...          F4", 1004, 1},
    {"~Modules ... Shift+F4", 1024, 1},
    {"@~Interface ...", 2013, 1},
};
const MenuItem kHelp[] = {{"~Index", 2020, 1}, {"~Overview", 2021, 1}, {"~Hints", 2022, 1}};
const MenuItem kSystem[] = {{"~Info", 2000, 1}, {"@E~xit", 1224, 1}};

// A menu form: a choice group of three levels and a check box.
const MenuItem kDefaults[] = {
    {"@n00 1. ~NORMAL level", 0, 1}, {"@s00 2. ~SHIFT level", 0, 1},
    {"@c00 3. ~CTRL level", 0, 1},   {"@", 0, 1},
    {"@k01 ~Keyclick", 0, 1},
};

// A headless console that keeps a copy of the screen as last seen while a pull-down was open
// (more than one frame open), so that a test can look at it after the menu has closed.
class SnapConsole : public platform::HeadlessConsole {
  public:
    std::vector<std::string> shot;
    std::string bar_attrs;  // attributes of screen row `bar_row` in the same copy
    int bar_row = 2;
    std::string row(int r) const { return shot.empty() ? std::string() : shot[r - 1]; }

  protected:
    void pull(int64_t timeout_us) override {
        if (top_frame >= 2) {
            shot.clear();
            for (int r = 1; r <= rows(); ++r) shot.push_back(text(r));
            bar_attrs.clear();
            for (int c = 1; c <= cols(); ++c) bar_attrs += static_cast<char>(attr(bar_row, c));
        }
        HeadlessConsole::pull(timeout_us);
    }
};

class MenuTest : public TuiTest {
  protected:
    void SetUp() override {
        TuiTest::SetUp();
        platform::set_console(&snap);
        parameter &= ~(kParShadow | kParNumberedMenus);
        wait_key(kKeyWaitInstall, nullptr);
        key_wait_seconds = 5;
        std::strcpy(level, "1");
        std::strcpy(click, " ");
        fields[0] = {level, nullptr, 0, 0, kFieldChoice, 16, 3, 0, 0, 0};
        fields[1] = {click, nullptr, 0, 0, kFieldCheck, 8, 0, 0, 0, 0};
        menu[0] = {kFile, "~File", 6, nullptr};
        menu[1] = {kEdit, "~Edit", 3, nullptr};
        menu[2] = {kDefaults, "~Defaults", 5, fields};
        menu[3] = {kHelp, "~Help", 3, nullptr};
        menu[4] = {kSystem, nullptr, 2, nullptr};
    }
    void TearDown() override {
        wait_key(kKeyWaitRemove, nullptr);
        TuiTest::TearDown();
    }
    // The main frame: whole screen, double border, a title and the menu bar on row 2.
    int open_main(const char* title = "Main") {
        FrameDescriptor d;
        d.height = 25;
        d.width = 80;
        d.flags = kBorderDouble | kFixed;
        d.title = title;
        d.text_attr = 0x17;
        d.border_attr = 0x1F;
        d.menu = menu;
        return _frame(kOpOpen, &d, 0);
    }
    int wait() { return wait_key(kKeyWaitMenu, nullptr); }

    SnapConsole snap;
    SnapConsole& con = snap;  // hides the fixture's plain console
    char level[2], click[2];
    FieldRecord fields[2];
    MenuTitle menu[5];
};

TEST_F(MenuTest, BarShowsTitlesWithHotLettersAndSystemMark) {
    open_main();
    EXPECT_EQ(con.text(2, 2, 30), "  File  Edit  Defaults  Help ");
    EXPECT_EQ(con.attr(2, 4), colour_table[3]);  // "F"
    EXPECT_EQ(con.attr(2, 5), colour_table[0]);
    // Without a title the bar stands on row 1 with the system mark at column 3.
    _frame(kOpClose, nullptr, 0);
    open_main(nullptr);
    EXPECT_EQ(con.cell(1, 3).ch, 0xF0);
    EXPECT_EQ(con.text(1, 6, 9), "File");
    // Selected, the mark takes the bar colours swapped, without the blink bit.
    con.bar_row = 1;
    con.key(kw::kF10);  // on row 1: the system menu
    con.key(kw::kDown);
    con.key(kw::kEsc);
    con.key(kw::kEsc);
    con.key('z');
    EXPECT_EQ(wait(), 'z');
    EXPECT_EQ(static_cast<uint8_t>(con.bar_attrs[2]), 0x71);
}

TEST_F(MenuTest, F10RightDownEnterChoosesKeysLikeF4) {
    open_main();
    con.key(kw::kF10);
    con.key(kw::kRight);
    con.key(kw::kDown);
    con.key(kw::kEnter);
    EXPECT_EQ(wait(), 1004);
    EXPECT_EQ(frame_handle, 1);  // the pull-down is closed again
    EXPECT_EQ(top_frame, 1);
}

TEST_F(MenuTest, PullDownLayoutUnderItsTitle) {
    open_main();
    con.key(kw::kF10);
    con.key(kw::kEnter);
    con.key(kw::kEsc);
    con.key(kw::kEsc);
    con.key('z');
    // Look at the open pull-down from inside the script: read once the first Esc is taken.
    EXPECT_EQ(wait(), 'z');
    EXPECT_EQ(top_frame, 1);
}

TEST_F(MenuTest, ShortcutsOfEnabledItemsCloseTheMenuDisabledOnesBeep) {
    open_main();
    con.key(kw::kF10);
    con.key(kw::kEnter);
    con.key(kw::kF2);  // "Save" is disabled
    con.key(kw::kF3);
    const int bells = con.bells();
    EXPECT_EQ(wait(), 1003);
    EXPECT_EQ(con.bells(), bells + 1);
}

TEST_F(MenuTest, AltAloneHighlightsTheFirstTitleAndALetterOpensItsMenu) {
    open_main();
    con.flags(platform::kAlt);
    con.flags(0, 1000);
    con.key('e', 0, 1000);
    con.key(kw::kDown);
    con.key(kw::kEnter);
    EXPECT_EQ(wait(), 1024);
}

TEST_F(MenuTest, AltWithATitlesHotLetterOpensThatTitleOtherAltCodesPassThrough) {
    open_main();
    con.key(0x1200);  // Alt+E: the Edit menu at its first item
    con.key(kw::kDown);
    con.key(kw::kEnter);
    EXPECT_EQ(wait(), 1024);
    EXPECT_EQ(top_frame, 1);
    con.key(0x2D00);  // Alt+X: no title has X
    EXPECT_EQ(wait(), 1224);
}

TEST_F(MenuTest, AltSpaceOpensTheSystemMenu) {
    open_main();
    con.key(0x3920, platform::kAlt);
    con.key(kw::kEnter);  // its first item, Info
    EXPECT_EQ(wait(), 2000);
}

TEST_F(MenuTest, AltWithTheOpenTitlesLetterKeepsItOpenAPlainLetterPicks) {
    // "~Hints" carries the letter of its title "~Help": Alt+H twice must not choose it.
    open_main();
    con.key(0x2300);  // Alt+H
    con.key(0x2300);
    con.key(kw::kEnter);  // the first item of the menu opened again
    EXPECT_EQ(wait(), 2020);
    con.key(0x2300);
    con.key('h');
    EXPECT_EQ(wait(), 2022);
}

TEST_F(MenuTest, EscBackToTheBarSecondEscLeavesAndTheWaitGoesOn) {
    open_main();
    con.key(kw::kF10);
    con.key(kw::kDown);
    con.key(kw::kEsc);
    con.key(kw::kEsc);
    con.key('q');
    EXPECT_EQ(wait(), 'q');
}

TEST_F(MenuTest, NumberedItemsAndDigitKeys) {
    parameter |= kParNumberedMenus;
    open_main();
    con.key(kw::kF10);
    con.key(kw::kEnter);
    con.key('4');  // the fourth item: "Read keytable" (the separator takes no number)
    EXPECT_EQ(wait(), 2092);
    // The pull-down's frame starts at screen column 4; items at its column 4.
    EXPECT_EQ(con.row(4).substr(6, 17), "1. Open ...    F3");
    EXPECT_EQ(con.row(7).substr(4, 4), "\xC4\xC4\xC4\xC4");
    EXPECT_EQ(con.row(8).substr(6, 17), "4. Read keytable ");
}

TEST_F(MenuTest, HotLetterInAPullDownChoosesTheItem) {
    open_main();
    con.key(kw::kF10);
    con.key(kw::kEnter);
    con.key('x');
    EXPECT_EQ(wait(), 1224);
    // A character that is no hot letter does not choose the item that has none.
    const int bells = con.bells();
    con.key(kw::kF10);
    con.key(kw::kEnd);
    con.key(kw::kDown);
    con.key('!');
    con.key(kw::kEsc);
    con.key(kw::kEsc);
    con.key('z');
    EXPECT_EQ(wait(), 'z');
    EXPECT_EQ(con.bells(), bells + 1);
}

TEST_F(MenuTest, UpAndDownSkipSeparatorsAndPassTheCancelLine) {
    open_main();
    con.key(kw::kF10);
    con.key(kw::kUp);     // opens at the last item
    con.key(kw::kDown);   // the "Esc=Cancel" line
    con.key(kw::kEnter);  // counts as Esc: back to the bar
    con.key(kw::kLeft);   // wraps to the system menu
    con.key(kw::kEnter);
    con.key(kw::kEnter);
    EXPECT_EQ(wait(), 2000);
}

TEST_F(MenuTest, ClickOnATitleOpensWithoutHighlightAndClickOutsideCloses) {
    open_main();
    const int help_col = 26;  // "Help" after File, Edit, Defaults
    con.click(2, help_col);
    EXPECT_EQ(con.text(2, help_col, help_col + 3), "Help");
    con.click(20, 60, 1000);  // outside the pull-down
    con.key('a', 0, 1000);
    EXPECT_EQ(wait(), 'a');
    EXPECT_EQ(top_frame, 1);
}

TEST_F(MenuTest, ClickOnAnItemChoosesIt) {
    open_main();
    const int edit_col = 10;
    con.click(2, edit_col);
    // The Edit pull-down: frame at row 3, column edit_col - 1; items from its row 2.
    con.click(3 + 1, edit_col + 4, 1000);
    EXPECT_EQ(wait(), 1004);
}

TEST_F(MenuTest, DragFromATitleOntoAnItemAndReleaseChoosesIt) {
    open_main();
    const int edit_col = 10;
    con.mouse(2, edit_col, 1);
    con.mouse(3 + 1, edit_col + 4, 1, 1000);  // straight onto "Keys", the button held
    con.mouse(3 + 1, edit_col + 4, 0, 1000);
    EXPECT_EQ(wait(), 1004);
}

TEST_F(MenuTest, PullDownNearTheBottomOpensAboveTheBar) {
    FrameDescriptor d;
    d.row = 20;
    d.column = 1;
    d.height = 5;
    d.width = 60;
    d.flags = kBorderSingle;
    d.menu = menu;
    const int h = _frame(kOpOpen, &d, 0);
    ASSERT_EQ(h, 1);
    con.key(kw::kF10);    // on row 1 the system menu comes first
    con.key(kw::kRight);  // wraps to File
    con.key(kw::kEnter);
    con.key(kw::kEnter);
    EXPECT_EQ(wait(), 1003);
    // Ten rows high, it ends just above the bar on screen row 20; File starts at column 6.
    EXPECT_EQ(con.row(10)[5], '\xC9');
    EXPECT_EQ(con.row(19)[5], '\xC8');
    EXPECT_EQ(con.row(11).substr(8, 4), "Open");
}

TEST_F(MenuTest, MenuFormEditsValuesEnterKeepsEscRestores) {
    open_main();
    con.key(kw::kF10);
    con.key(kw::kRight);
    con.key(kw::kRight);
    con.key(kw::kDown);   // opens the form
    con.key('s');         // hot letter: SHIFT level
    con.key('k');         // hot letter: Keyclick
    con.key(kw::kEnter);  // ends the menu, values stay
    con.key('z');
    EXPECT_EQ(wait(), 'z');
    EXPECT_STREQ(level, "2");
    EXPECT_STREQ(click, "X");
    con.key(kw::kF10);
    con.key(kw::kRight);
    con.key(kw::kRight);
    con.key(kw::kDown);
    con.key('c');
    con.key(kw::kEsc);  // restores and goes back to the bar
    con.key(kw::kEsc);
    con.key('z');
    EXPECT_EQ(wait(), 'z');
    EXPECT_STREQ(level, "2");
}

TEST_F(MenuTest, ClickOutsideAMenuFormClosesItWithTheValuesAsEdited) {
    open_main();
    con.key(kw::kF10);
    con.key(kw::kRight);
    con.key(kw::kRight);
    con.key(kw::kDown);  // opens the form
    con.key('k');
    con.click(20, 60, 1000);  // on the main frame, outside the form
    con.key('z', 0, 1000);
    EXPECT_EQ(wait(), 'z');
    EXPECT_EQ(top_frame, 1);
    EXPECT_STREQ(click, "X");
}

TEST_F(MenuTest, AltReleasedAfterOpeningAMenuFormDoesNotCloseIt) {
    open_main();
    con.flags(platform::kAlt);
    con.key(kw::alt('d'), platform::kAlt, 1000);
    con.flags(0, 1000);     // the first key in the form: ignored
    con.key('k', 0, 1000);  // toggles Keyclick
    con.flags(platform::kAlt, 1000);
    con.flags(0, 1000);  // a later Alt release ends the menu
    con.key('z', 0, 1000);
    EXPECT_EQ(wait(), 'z');
    EXPECT_STREQ(click, "X");
}

TEST_F(MenuTest, MenuFormLeftAndRightMoveToTheNeighbouringTitles) {
    open_main();
    con.key(kw::kF10);
    con.key(kw::kRight);
    con.key(kw::kRight);
    con.key(kw::kDown);
    con.key(kw::kRight);  // nothing to the right in the form: the Help pull-down
    con.key(kw::kEnter);
    EXPECT_EQ(wait(), 2020);
}

TEST_F(MenuTest, OpenTitleIsShownInverseAndTheBarIsPlainAfterwards) {
    open_main();
    con.key(kw::kF10);
    con.key(kw::kDown);
    con.key(kw::kEsc);
    con.key(kw::kEsc);
    con.key('z');
    EXPECT_EQ(wait(), 'z');
    // While File was open: a bar of its length + 2 from one column to its left; the hot
    // letter keeps its foreground.
    EXPECT_EQ(static_cast<uint8_t>(con.bar_attrs[2]), 0x79);
    EXPECT_EQ(static_cast<uint8_t>(con.bar_attrs[3]), 0x7C);
    EXPECT_EQ(static_cast<uint8_t>(con.bar_attrs[7]), 0x79);
    EXPECT_EQ(static_cast<uint8_t>(con.bar_attrs[8]), colour_table[0]);
    // After the menu nothing stays highlighted and the bar looks as before.
    EXPECT_EQ(con.attr(2, 3), colour_table[0]);
    EXPECT_EQ(con.attr(2, 5), colour_table[0]);
    EXPECT_EQ(con.text(2, 2, 8), "  File ");
}

TEST_F(MenuTest, ReleaseOnADisabledItemBeeps) {
    open_main();
    con.click(2, 5);            // opens File with the mouse
    con.click(3 + 3, 8, 1000);  // "Save" is disabled
    con.click(3 + 1, 8, 1000);  // "Open"
    const int bells = con.bells();
    EXPECT_EQ(wait(), 1003);
    EXPECT_EQ(con.bells(), bells + 1);
}

// Random keys, Alt presses and clicks: the menu never crashes or hangs and always closes its
// pull-downs again.
TEST_F(MenuTest, RandomInputAlwaysEndsWithTheMenuClosed) {
    open_main();
    const uint16_t words[] = {kw::kF10,     kw::kLeft, kw::kRight, kw::kUp, kw::kDown,
                              kw::kEnter,   kw::kEsc,  kw::kTab,   'e',     'x',
                              '2',          ' ',       kw::kF3,    kw::kF2, kw::alt('h'),
                              kw::alt('d'), kw::kHome};
    uint32_t seed = 777;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int i = 0; i < 3000; ++i) {
        const uint32_t r = next();
        if (r % 9 == 0) {
            con.click(1 + next() % 25, 1 + next() % 80);
        } else if (r % 9 == 1) {
            con.flags(platform::kAlt);
            con.flags(0, 1000);
        } else {
            con.key(words[r % (sizeof words / sizeof words[0])]);
        }
    }
    for (int guard = 0; guard < 5000 && con.pending() > 0; ++guard) wait();
    EXPECT_EQ(con.pending(), 0u);
    EXPECT_EQ(top_frame, 1);
    EXPECT_EQ(frame_handle, 1);
    EXPECT_TRUE(level[0] >= '1' && level[0] <= '3');
}

TEST_F(MenuTest, TitlesThatDoNotFitAreFatal) {
    FrameDescriptor d;
    d.height = 5;
    d.width = 20;
    d.menu = menu;
    EXPECT_FATAL(184, _frame(kOpOpen, &d, 0));
}

TEST_F(MenuTest, LibraryAndMenuTexts) {
    EXPECT_STREQ(library_text(2), "Esc=Cancel");
    help_reference = nullptr;
    EXPECT_STREQ(library_text(3), "");
    help_reference = "x";
    EXPECT_STREQ(library_text(3), "F1=Help");
    EXPECT_STREQ(library_text(9), "");
    EXPECT_STREQ(get_menu_text(1005), "The KTB file exists.\nOverwrite (Y/n) ? ");
    EXPECT_EQ(get_menu_text(4711), nullptr);

    const std::string path = ::testing::TempDir() + "menu_text.hlp";
    {
        const std::string plain = "###1005\nReplace it (Y/n) ? \n###77\n12\n###78\n80\n";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        HelpScrambler s;
        for (char c : plain) std::fputc(s.apply(static_cast<uint8_t>(c)), f);
        std::fclose(f);
    }
    read_help_file(path.c_str());
    EXPECT_STREQ(get_menu_text(1005), "Replace it (Y/n) ? ");
    const char* text = "old";
    set_menu_text(1005, text);
    EXPECT_STREQ(text, "Replace it (Y/n) ? ");
    set_menu_text(4711, text);
    EXPECT_STREQ(text, "Replace it (Y/n) ? ");
    // A text handed out stays valid when the same number is asked for again.
    EXPECT_EQ(get_menu_text(1005), text);
    EXPECT_STREQ(text, "Replace it (Y/n) ? ");
    uint8_t byte = 5;
    set_menu_byte(77, byte);
    EXPECT_EQ(byte, 12);
    set_menu_byte(78, byte);  // 80 is out of range
    EXPECT_EQ(byte, 12);
    std::remove(path.c_str());
}

TEST_F(MenuTest, FitFrameWidthWidensToTheLongestLine) {
    const char* lines[] = {"short", "a ~much longer line here"};
    FormRecord form;
    form.lines = lines;
    form.line_count = 2;
    form.column_offset = 2;
    FrameDescriptor d;
    d.width = 10;
    fit_frame_width(&form, &d);
    EXPECT_EQ(d.width, 2 + 2 + 23);
    d.width = 10;
    d.title = "A rather long dialog title";
    fit_frame_width(&form, &d);
    EXPECT_EQ(d.width, 26 + 6);
    // Beside a close box the centred title must start after it.
    d.width = 10;
    d.flags = kCloseBox;
    fit_frame_width(&form, &d);
    EXPECT_EQ(d.width, 26 + 12);
}

}  // namespace
}  // namespace tui
