// Dialog forms: template drawing, field actions, hot letters, buttons, navigation, restoring.
#include "tui/dialog_engine.h"

#include <cstring>
#include <string>
#include <utility>

#include "testing/tui_fixture.h"
#include "testing/tui_keys.h"
#include "tui/keys.h"
#include "tui/mouse.h"

namespace tui {
namespace {

// A dialog with every kind of field: a choice group (00), a check box (01), an input field
// (02), a choice list (03) and an action field (04), with OK and Cancel buttons.
class DialogEngineTest : public TuiTest {
  protected:
    void SetUp() override {
        TuiTest::SetUp();
        parameter &= ~(kParShadow | kParNumberedMenus | kParSelectAll | kParInsert);
        wait_key(kKeyWaitInstall, nullptr);
        key_wait_seconds = 5;
        std::strcpy(iface, "2");
        std::strcpy(click, "X");
        std::strcpy(duration, "12");
        std::strcpy(list, "not active|  ignore  |  active  ");
        std::strcpy(list_index, "2920");
        std::strcpy(action, "Header");
        std::strcpy(action_code, "2806");
        fields[0] = {iface, nullptr, 0, 0, kFieldChoice, 16, 3, 0, 0, 0};
        fields[1] = {click, nullptr, 0, 0, kFieldCheck, 9, 0, 0, 0, 0};
        fields[2] = {duration, nullptr, 0, 0, kFieldNumber, 4, 4, 0, 0, 0};
        fields[3] = {list, list_index, 0, 0, kFieldList, 0, 0, 0, 0, 0};
        fields[4] = {action, action_code, 0, 0, kFieldAction, 0, 0, 0, 0, 0};
        form.lines = lines;
        form.row_offset = 2;
        form.column_offset = 2;
        form.line_count = sizeof lines / sizeof lines[0];
        form.flags = 0x2D;
        form.hot_attr = 0x1C;
        desc.row = 2;
        desc.column = 2;
        desc.height = 14;
        desc.width = 50;
        desc.text_attr = 0x17;
        desc.border_attr = 0x1F;
        desc.flags = kBorderSingle;
    }
    void TearDown() override {
        wait_key(kKeyWaitRemove, nullptr);
        TuiTest::TearDown();
    }
    // Screen text of a dialog line: frame row 2 + line is screen row 3 + line.
    std::string line(int i, int from = 3, int to = 0) const { return con.text(3 + i, from, to); }
    int run(int mode = 0) { return run_dialog_form(mode, &desc, &form, fields); }

    const char* lines[10] = {
        " @a00 1. ~AT-Interface",
        " @x00 2. ~XT-Interface",
        " @r00 3. ~RS232-Interface",
        "@",
        "@k01 ~Keyclick",
        "   ~Duration  @d02      ms",
        "   Mode  @m03",
        "   @h04",
        "@",
        " @Enter=OK) @Esc=Cancel]",
    };
    char iface[2], click[2], duration[5], list[40], list_index[5], action[10], action_code[5];
    FieldRecord fields[5];
    FormRecord form;
    FrameDescriptor desc;
};

TEST_F(DialogEngineTest, DrawsEveryFieldTypeFromTheTemplate) {
    con.key(kw::kEsc);
    EXPECT_EQ(run(), kKeyEsc);
    EXPECT_EQ(line(0, 3, 20), "  ( ) AT-Interface");
    EXPECT_EQ(line(1, 3, 20), "  (\x07) XT-Interface");
    EXPECT_EQ(line(3, 2, 51), "\xC3" + std::string(48, '\xC4') + "\xB4");
    EXPECT_EQ(line(4, 3, 16), " [X] Keyclick ");
    EXPECT_EQ(line(5, 3, 27), "   Duration    12      ms");
    EXPECT_EQ(line(6, 3, 24), "   Mode   <  active  >");
    EXPECT_EQ(line(7, 3, 14), "    [Header]");
    EXPECT_EQ(line(9, 3, 26), "  Enter=OK   Esc=Cancel ");
    EXPECT_EQ(con.attr(3 + 4, 8), 0x1C);  // the hot "K" of Keyclick
}

TEST_F(DialogEngineTest, NumberedOptionsKeepTheirNumbersAndDigitsChoose) {
    parameter |= kParNumberedMenus;
    con.key('3');
    con.key(kw::kEnter);
    EXPECT_EQ(run(), kKeyEnter);
    EXPECT_EQ(line(2, 3, 26), "  (\x07) 3. RS232-Interface");
    EXPECT_STREQ(iface, "3");
    // Without the numbers a digit is refused.
    parameter &= ~kParNumberedMenus;
    const int bells = con.bells();
    con.key('1');
    con.key(kw::kEnter);
    EXPECT_EQ(run(1), kKeyEnter);
    EXPECT_STREQ(iface, "3");
    EXPECT_EQ(con.bells(), bells + 1);
}

// Space on a check box or an option changes the value and keeps the cursor bar on it; End and
// Home go to a group's last and first option, ':' and '0' choose the tenth.
TEST_F(DialogEngineTest, TheBarStaysOnAFieldWhoseValueChanged) {
    parameter |= kParNumberedMenus;
    con.key(kw::kTab);  // the check box
    con.key(' ');
    con.snapshot();
    con.key(kw::kEsc);
    run();
    const uint8_t bar = static_cast<uint8_t>(con.attr_snapshots().at(0).at(6).at(8));  // "e"
    EXPECT_NE(bar, 0x17) << "the bar went with the redrawn line";
    EXPECT_EQ(con.snapshots().at(0).at(6).substr(2, 13), " [ ] Keyclick");

    form.current = 0;
    con.key(kw::kEnd);
    con.key(' ');
    con.key(kw::kEnter);
    EXPECT_EQ(run(1), kKeyEnter);
    EXPECT_STREQ(iface, "3");  // the group's last option
    con.key(kw::kHome);
    con.key(' ');
    con.key(kw::kEnter);
    EXPECT_EQ(run(1), kKeyEnter);
    EXPECT_STREQ(iface, "1");
}

TEST_F(DialogEngineTest, EscRestoresChangedValuesAndEnterKeepsThem) {
    for (const bool cancel : {true, false}) {
        std::strcpy(iface, "2");
        std::strcpy(click, "X");
        form.current = 0;
        con.key(kw::kDown);  // to AT
        con.key(' ');
        con.key(kw::kTab);
        con.key(' ');  // check box off
        con.key(cancel ? kw::kEsc : kw::kEnter);
        EXPECT_EQ(run(), cancel ? kKeyEsc : kKeyEnter);
        EXPECT_STREQ(iface, cancel ? "2" : "3");
        EXPECT_STREQ(click, cancel ? "X" : " ");
        EXPECT_EQ(form.current, 1);
        run_dialog_form(2, nullptr, nullptr, nullptr);
    }
}

TEST_F(DialogEngineTest, F5PutsEverythingBackAndGoesToFieldZero) {
    con.key(kw::kTab);
    con.key(' ');
    con.key(kw::kTab);
    kw::type(con, "99");
    con.key(kw::kF5);
    con.key(' ');  // now on field 0: chooses the option under the cursor
    con.key(kw::kEnter);
    EXPECT_EQ(run(), kKeyEnter);
    EXPECT_STREQ(click, "X");
    EXPECT_STREQ(duration, "12");
    EXPECT_EQ(form.current, 0);
}

TEST_F(DialogEngineTest, InputFieldIsEditedInPlaceAndCheckedOnLeaving) {
    form.current = 2;
    fields[2].row = fields[2].column = 1;  // stale: the layout fills them in
    con.key(kw::kCtrlY);
    kw::type(con, "3*4");
    con.key(kw::kTab);
    con.key(kw::kEnter);
    EXPECT_EQ(run(), kKeyEnter);
    EXPECT_STREQ(duration, "  12");
    EXPECT_EQ(line(5, 18, 21), "  12");
    EXPECT_EQ(form.current, 3);
    EXPECT_EQ(fields[2].row, 2 + 5);
    EXPECT_EQ(fields[2].column, 2 + 13 + 2);
    EXPECT_EQ(con.text(2, 2, 4), "\xDA\xC4\xC4");  // nothing was edited on the border
}

TEST_F(DialogEngineTest, InputFieldMarksOnlyTextBeyondItsView) {
    fields[2].width = 2;
    for (auto [value, marker] : {std::pair<const char*, uint8_t>{"12  ", ' '}, {"  12", 0x10}}) {
        std::strcpy(duration, value);
        con.key(kw::kEsc);
        EXPECT_EQ(run(), kKeyEsc);
        EXPECT_EQ(con.cell(3 + 5, 20).ch, marker) << value;
    }
}

TEST_F(DialogEngineTest, ChoiceListAdvancesAndWritesItsIndexBack) {
    form.current = 3;
    con.key(' ');
    con.key(kw::kEnter);
    EXPECT_EQ(run(), kKeyEnter);
    EXPECT_EQ(line(6, 3, 24), "   Mode   <not active>");
    EXPECT_STREQ(list_index, "2900");
    run_dialog_form(2, nullptr, nullptr, nullptr);
    form.current = 3;
    con.key(' ');
    con.key(kw::kEsc);  // restores the index text too
    EXPECT_EQ(run(), kKeyEsc);
    EXPECT_STREQ(list_index, "2900");
}

TEST_F(DialogEngineTest, ActionFieldEndsWithItsCode) {
    form.current = 4;
    con.key(kw::kEnter);
    EXPECT_EQ(run(), 2806);
}

TEST_F(DialogEngineTest, HotLettersToggleWithoutMovingAndUnknownLettersBeep) {
    const int bells = con.bells();
    con.key('k');
    con.key('q');
    con.key(kw::kEnter);
    EXPECT_EQ(run(), kKeyEnter);
    EXPECT_STREQ(click, " ");
    EXPECT_EQ(con.bells(), bells + 1);
    EXPECT_EQ(form.current, 1);
    // Alt with the letter works from inside an input field.
    form.current = 2;
    con.key(kw::alt('r'));
    con.key(kw::kEnter);
    EXPECT_EQ(run(1), kKeyEnter);
    EXPECT_STREQ(iface, "3");
}

TEST_F(DialogEngineTest, ButtonHighlightsOnPressAndActsOnRelease) {
    const int esc_row = 3 + 9;
    const int esc_col = 3 + 13;  // inside "Esc=Cancel"
    con.mouse(esc_row, esc_col, 1);
    con.mouse(esc_row, esc_col + 1, 1);
    con.mouse(3, 60, 1);  // moved off the button: the highlight goes
    con.mouse(3, 60, 0);
    con.key(kw::kEnter, 0, 1000);
    EXPECT_EQ(run(), kKeyEnter);
    run_dialog_form(2, nullptr, nullptr, nullptr);
    con.mouse(esc_row, esc_col, 1);
    con.mouse(esc_row, esc_col, 0);
    EXPECT_EQ(run(), kKeyEsc);
    EXPECT_EQ(con.attr(esc_row, esc_col), 0x71);  // drawn highlighted
}

TEST_F(DialogEngineTest, ClickOnAnOptionMovesAndChooses) {
    con.click(3 + 0, 3 + 6);        // on "AT-Interface"
    con.click(3 + 4, 3 + 3, 1000);  // on the check box
    con.key(kw::kEnter, 0, 1000);
    EXPECT_EQ(run(), kKeyEnter);
    EXPECT_STREQ(iface, "1");
    EXPECT_STREQ(click, " ");
}

TEST_F(DialogEngineTest, ArrowNavigationWrapsByRowsAndColumns) {
    struct Case {
        uint8_t from;
        uint16_t key;
        uint8_t to;
    };
    const Case cases[] = {
        {0, kw::kLeft, 4},   // leftmost on the top row: the last position of the dialog
        {4, kw::kRight, 0},  // last position: the first of the dialog
        {0, kw::kUp, 1},     // nothing above: the last position of the columns to the left
        {1, kw::kDown, 0},   // nothing below: the first position of the columns to the right
        {2, kw::kHome, 2},   // alone on its row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        form.current = c.from;
        std::strcpy(iface, "1");
        con.key(c.key);
        con.key(kw::kPgDn);
        EXPECT_EQ(run(), kKeyPgDn);
        EXPECT_EQ(form.current, c.to);
        run_dialog_form(2, nullptr, nullptr, nullptr);
    }
}

TEST_F(DialogEngineTest, FormFlagsRefuseKeysInsteadOfEnding) {
    form.flags = 0x2D | kFormNoPaging | kFormNoEsc;
    const int bells = con.bells();
    con.key(kw::kPgDn);
    con.key(kw::kEsc);
    con.key(kw::kF2);  // refused by 08h
    con.key(0x0114);   // Ctrl-T refused by 04h
    con.key(kw::kEnter);
    EXPECT_EQ(run(), kKeyEnter);
    EXPECT_EQ(con.bells(), bells + 4);
    run_dialog_form(2, nullptr, nullptr, nullptr);
    form.flags = 0;
    con.key(kw::kPgDn);
    EXPECT_EQ(run(), kKeyPgDn);
    run_dialog_form(2, nullptr, nullptr, nullptr);
    con.key(0x0114);
    EXPECT_EQ(run(), 1120);
}

TEST_F(DialogEngineTest, TimeoutRestoresTheValues) {
    con.key(kw::kTab);
    con.key(' ');
    EXPECT_EQ(run(), kKeyTimeout);
    EXPECT_STREQ(click, "X");
}

TEST_F(DialogEngineTest, DialogWithButtonsOnly) {
    const char* message[] = {" Nothing to edit here.", " @Enter=OK)  @Esc=Cancel]"};
    form.lines = message;
    form.line_count = 2;
    con.key(kw::kTab);
    con.key(kw::kDown);
    con.key(kw::kF5);
    con.key(kw::kEnter);
    EXPECT_EQ(run(), kKeyEnter);
    EXPECT_EQ(form.current, 0);
    // In button texts too, a marked character that is no letter or digit is always hot.
    run_dialog_form(2, nullptr, nullptr, nullptr);
    const char* marked[] = {" @~+ Add) @~Esc=Cancel]"};
    form.lines = marked;
    form.line_count = 1;
    parameter &= ~kParHotLetters;
    con.key(kw::kEsc);  // leaves the "]" button highlighted
    EXPECT_EQ(run(), kKeyEsc);
    EXPECT_EQ(con.text(3, 5, 5), "+");
    EXPECT_EQ(con.attr(3, 5), 0x1C);
    EXPECT_EQ(con.attr(3, 13), 0x71);
    // A highlighted button's hot letters keep their colour on the highlight's background.
    run_dialog_form(2, nullptr, nullptr, nullptr);
    parameter |= kParHotLetters;
    con.key(kw::kEnter);  // leaves the ")" button highlighted
    EXPECT_EQ(run(), kKeyEnter);
    EXPECT_EQ(con.attr(3, 5), 0x7C);
    EXPECT_EQ(con.attr(3, 6), 0x71);
    EXPECT_EQ(con.attr(3, 13), 0x1C);
}

// Hot letters take the hot attribute whatever the frame's colours, even where its text and
// border colours are one (as in the menu forms); "~~" puts the rest in the border colour.
TEST_F(DialogEngineTest, HotLettersAreColouredWhenTextAndBorderColoursAreOne) {
    const char* marked[] = {"@k01 ~Keyclick  ~~ ~More"};
    form.lines = marked;
    form.line_count = 1;
    const struct { uint8_t text, border; } cases[] = {{0x1F, 0x1F}, {0x17, 0x1E}};
    for (const auto& c : cases) {
        desc.text_attr = c.text;
        desc.border_attr = c.border;
        con.key(kw::kEsc);
        EXPECT_EQ(run(), kKeyEsc);
        const int k = static_cast<int>(con.text(3).find("Keyclick")) + 1;
        const int m = static_cast<int>(con.text(3).find("More")) + 1;
        EXPECT_EQ(con.attr(3, k), 0x1C) << int{c.text};
        EXPECT_EQ(con.attr(3, k + 1), c.text);
        EXPECT_EQ(con.attr(3, m), c.border);
        run_dialog_form(2, nullptr, nullptr, nullptr);
    }
}

TEST_F(DialogEngineTest, SingleChoicesShowOnlyTheirTextAndEndTheDialog) {
    const char* menu_lines[] = {" @o00 1. ~Open", " @c01 1. ~Close"};
    char open[2] = " ", close[2] = " ";
    fields[0] = {open, nullptr, 0, 0, kFieldChoice, 8, 1, 0, 0, 0};
    fields[1] = {close, nullptr, 0, 0, kFieldChoice, 9, 1, 0, 0, 0};
    form.lines = menu_lines;
    form.line_count = 2;
    con.key('c');  // the hot letter chooses and ends
    EXPECT_EQ(run(), kKeyEnter);
    EXPECT_STREQ(close, "1");
    EXPECT_EQ(form.current, 1);
    EXPECT_EQ(fields[1].single, 1);
    // The text starts where the marker was; the bar and the region cover just the text.
    EXPECT_EQ(line(0, 3, 9), "  Open ");
    EXPECT_EQ(line(1, 3, 10), "  Close ");
    bool found = false;
    for (int i = 0; i < region_count(); ++i) {
        const RegionEntry& r = region_at(i);
        if (r.frame != frame_handle || r.code != kDlgField + 10) continue;
        EXPECT_EQ(r.left, 4);
        EXPECT_EQ(r.right, 9);
        found = true;
    }
    EXPECT_TRUE(found);
    run_dialog_form(2, nullptr, nullptr, nullptr);
    form.current = 0;
    con.key(kw::kDown);
    con.key(kw::kEnter);
    EXPECT_EQ(run(), kKeyEnter);
    EXPECT_STREQ(open, " ");
    EXPECT_STREQ(close, "1");
}

// Random keys and clicks: the dialog never crashes or hangs, and every buffer stays within
// its length and zero-terminated.
TEST_F(DialogEngineTest, RandomInputKeepsTheBuffersSound) {
    const uint16_t words[] = {'a',          'Z',        '9',        ' ',
                              '/',          ',',        '*',        kw::kTab,
                              kw::kLeft,    kw::kRight, kw::kUp,    kw::kDown,
                              kw::kHome,    kw::kEnd,   kw::kDel,   kw::kBackspace,
                              kw::kIns,     kw::kF5,    kw::kCtrlY, kw::kCtrlF3,
                              kw::kAltF3,   0x1117,     0x9D00,     kw::alt('k'),
                              kw::alt('m'), kw::kEnter, kw::kEsc,   kw::kPgDn};
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int i = 0; i < 3000; ++i) {
        const uint32_t r = next();
        if (r % 10 == 0) {
            con.click(1 + next() % 20, 1 + next() % 60);
        } else {
            con.key(words[r % (sizeof words / sizeof words[0])], r % 7 == 0 ? kw::kShift : 0);
        }
    }
    int mode = 0;
    for (int guard = 0; guard < 5000 && con.pending() > 0; ++guard) {
        run(mode);
        mode = 1;
    }
    EXPECT_EQ(con.pending(), 0u);
    EXPECT_LE(std::strlen(duration), 4u);
    EXPECT_LE(std::strlen(list_index), 4u);
    EXPECT_EQ(std::strlen(iface), 1u);
    EXPECT_TRUE(iface[0] >= '1' && iface[0] <= '3');
    EXPECT_TRUE(click[0] == 'X' || click[0] == ' ');
}

TEST(DialogEngineCount, HighestFieldNumberPlusOne) {
    const char* lines[] = {"@a00 1. x", "@b01 y ~@c99", "@", "@ 05 z @OK)"};
    FormRecord form;
    form.lines = lines;
    form.line_count = 4;
    EXPECT_EQ(count_fields(form), 6);
}

TEST_F(DialogEngineTest, FatalErrors) {
    EXPECT_FATAL(155, run_dialog_form(3, &desc, &form, fields));
    const char* no_closer[] = {" @Enter=OK"};
    form.lines = no_closer;
    form.line_count = 1;
    EXPECT_FATAL(153, run());
    form.lines = lines;
    form.line_count = 10;
    form.flags = kFormMenu;
    EXPECT_FATAL(156, run());
    form.flags = 0;
    std::strcpy(list, "no bars");
    EXPECT_FATAL(157, run());
}

}  // namespace
}  // namespace tui
