// Tests of frames: the frame table, drawing rule, shadows, ops, cursor bar, output mode 2.
#include <cstdlib>

#include "testing/tui_fixture.h"
#include "tui/frame.h"
#include "tui/mouse.h"
#include "tui/print.h"

namespace tui {
namespace {

using FrameTest = TuiTest;

// Opening fills handles 1 to 20 in ascending order, so the loop index is also the expected handle.
TEST_F(FrameTest, TwentyFramesThenFatal172AndLowestFreeHandleReused) {
    for (int i = 1; i <= 20; ++i) EXPECT_EQ(open(1 + i % 5, 1 + i, 3, 10), i);
    EXPECT_EQ(top_frame, 20);
    // The query is made only to make frame 7 current, so that the close below acts on a frame in
    // the middle of the stack. The close returns the top frame, which is still 20.
    frame(7, kOpQuery, nullptr, 0);
    EXPECT_EQ(_frame(kOpClose, nullptr, 0), 20);
    // Handle 7 is the one free slot. Taking it fills the table again, which is why the next open
    // ends in error 172.
    EXPECT_EQ(open(2, 2, 3, 3), 7);
    EXPECT_FATAL(172, open(1, 1, 3, 3));
}

// Centring on the 25 by 80 screen gives row (25 - 12) / 2 + 1 = 7 and column (80 - 60) / 2 + 1 =
// 11. Both the caller's descriptor and the stored one must carry the computed position in place of
// the default 1, 1.
TEST_F(FrameTest, CentredFrameUpdatesCallersDescriptor) {
    FrameDescriptor d;
    d.height = 12;
    d.width = 60;
    d.flags = kCentre | kBorderSingle;
    EXPECT_EQ(_frame(kOpOpen, &d, 0), 1);
    EXPECT_EQ(d.row, 7);
    EXPECT_EQ(d.column, 11);
    EXPECT_EQ(frame_descriptors[1].row, 7);
    EXPECT_EQ(con.text(7, 11, 12), "\xDA\xC4");
}

TEST_F(FrameTest, PartlyOffScreenShowsItsVisiblePartWhollyOffIsFatal) {
    parameter &= ~kParShadow;
    // The frame spans columns 75 to 94, so only the corner and five border cells fit before column
    // 80.
    EXPECT_EQ(open(3, 75, 3, 20, kBorderDouble), 1);
    EXPECT_EQ(con.text(3, 74, 80), std::string(" \xC9") + std::string(5, '\xCD'));
    EXPECT_EQ(con.cell(4, 75).ch, 0xBA);
    // The inside of a new frame holds character 0, not a space.
    EXPECT_EQ(con.cell(4, 76).ch, 0);
    EXPECT_FATAL(174, open(26, 1, 3, 3));
    // Columns -20 to 0: the last one lies just left of the screen, so nothing would be visible.
    EXPECT_FATAL(174, open(1, -20, 3, 21));
    // A height or width of zero leaves no visible cell either and gives the same error, even with
    // a border and title requested.
    EXPECT_FATAL(174, open(5, 5, 0, 10, kBorderSingle, "T"));
    EXPECT_FATAL(174, open(5, 5, 3, 0, kBorderSingle));
}

TEST_F(FrameTest, BorderTitleAndCloseBox) {
    parameter &= ~kParShadow;
    open(2, 3, 4, 16, kBorderSingle | kCloseBox, "Help");
    // The 16 cells are the corner, one line cell, the three-cell close box, the title with a blank
    // on each side, four line cells and the corner. Frame column 3 is screen column 5, so the
    // title starts at column 9.
    EXPECT_EQ(con.text(2, 3, 18), "\xDA\xC4[\xFE] Help \xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(con.attr(2, 9), colour_table[5]);
    EXPECT_EQ(con.attr(2, 8), colour_table[4]);
    EXPECT_EQ(con.attr(2, 5), 0x1F);
    EXPECT_EQ(con.text(5, 3, 18), "\xC0" + std::string(14, '\xC4') + "\xD9");
    EXPECT_EQ(con.cell(3, 4).attr, 0x17);
}

TEST_F(FrameTest, ShadowOnlyWithParameterBit) {
    // Both marked cells lie outside the frame but inside its shadow. They are written before the
    // first open because frame 0 takes its copy of the screen when the system is set up.
    con.cell(5, 13) = {'x', 0x4E};
    con.cell(6, 5) = {'y', 0x4E};
    parameter &= ~kParShadow;
    open(2, 3, 4, 10);
    EXPECT_EQ(con.attr(5, 13), 0x4E);
    _frame(kOpClose, nullptr, 0);
    parameter |= kParShadow;
    open(2, 3, 4, 10);
    // Right strip from the second row down to the row below; bottom row from the third column.
    EXPECT_EQ(con.cell(5, 13).ch, 'x');
    // The frame covers rows 2 to 5 and columns 3 to 12, so its shadow is columns 13 and 14 on rows
    // 3 to 6, plus row 6 from column 5. A shadow changes the attribute and leaves the character;
    // the cells checked with 07h lie just outside it.
    EXPECT_EQ(con.attr(5, 13), 0x08);
    EXPECT_EQ(con.attr(2, 13), 0x07);
    EXPECT_EQ(con.attr(6, 14), 0x08);
    EXPECT_EQ(con.cell(6, 5).ch, 'y');
    EXPECT_EQ(con.attr(6, 5), 0x08);
    EXPECT_EQ(con.attr(6, 4), 0x07);
    EXPECT_EQ(con.attr(6, 15), 0x07);
    _frame(kOpClose, nullptr, 0);
    // The colours return because the shadow was never stored in frame 0's save buffer.
    EXPECT_EQ(con.attr(5, 13), 0x4E);
    EXPECT_EQ(con.attr(6, 5), 0x4E);
}

TEST_F(FrameTest, ClosingACoveredFrameRedrawsItsAreaAndKeepsTheTop) {
    const int a = open(2, 2, 5, 10, 0, nullptr, 0x20);
    const int b = open(4, 6, 5, 10, 0, nullptr, 0x30);
    // Makes the lower frame current so that the close takes it and not the top one.
    frame(a, kOpQuery, nullptr, 0);
    EXPECT_EQ(_frame(kOpClose, nullptr, 0), b);
    EXPECT_EQ(top_frame, b);
    EXPECT_EQ(con.attr(2, 2), 0x07);
    // This cell belonged to the closed frame alone, while row 4, column 6 lies under both and must
    // go on showing the upper one.
    EXPECT_EQ(con.attr(5, 5), 0x07);
    EXPECT_EQ(con.attr(4, 6), 0x30);
    EXPECT_EQ(con.attr(9, 17), 0x08);  // the top frame's shadow is intact
}

TEST_F(FrameTest, CoveredFrameShowsPlainUnlessTheNewcomerKeepsHighlights) {
    const int a = open(2, 2, 3, 10, 0, nullptr, 0x17);
    _printcf(0x1C, "hot");
    // The new frame does not touch the first one. A frame counts as covered as soon as it is no
    // longer on top, whether or not they overlap.
    open(10, 10, 3, 3);
    EXPECT_EQ(con.attr(2, 2), 0x17);  // covered: its own text attribute
    _frame(kOpClose, nullptr, 0);
    // The cell kept its own colour in the save buffer while it was shown plain, so it comes back
    // at the close.
    EXPECT_EQ(con.attr(2, 2), 0x1C);
    open(10, 10, 3, 3, kKeepHighlights);
    EXPECT_EQ(con.attr(2, 2), 0x1C);
    // The raise op takes its target from the argument; the handle in front only makes that frame
    // current first.
    frame(a, kOpRaise, nullptr, a);
    EXPECT_EQ(top_frame, a);
}

TEST_F(FrameTest, RaiseAndMoveRedrawAndMoveRegions) {
    parameter &= ~kParShadow;
    const int a = open(2, 2, 4, 10, 0, nullptr, 0x20);
    const int b = open(3, 5, 4, 10, 0, nullptr, 0x30);
    EXPECT_EQ(con.attr(3, 5), 0x30);
    EXPECT_EQ(_frame(kOpRaiseSecond, nullptr, 0), a);
    EXPECT_EQ(con.attr(3, 5), 0x20);
    // Raising relinks the stack: the former top frame is now directly below the raised one.
    EXPECT_EQ(frame_below[a], b);
    _frame(kOpRight, nullptr, 0);
    _frame(kOpDown, nullptr, 0);
    EXPECT_EQ(frame_descriptors[a].row, 3);
    EXPECT_EQ(frame_descriptors[a].column, 3);
    EXPECT_EQ(con.attr(2, 2), 0x07);
    EXPECT_EQ(con.attr(3, 3), 0x20);
    // The moved frame's whole-area mouse region is expected second from the end of the list, with
    // its corner at the new position.
    const RegionEntry& whole = region_at(region_count() - 2);
    EXPECT_EQ(whole.frame, a);
    EXPECT_EQ(whole.top, 3);
    EXPECT_EQ(whole.left, 3);
    _frame(kOpRightEdge, nullptr, 0);
    // The last column at which all 10 columns still fit: 80 - 10 + 1 = 71.
    EXPECT_EQ(frame_descriptors[a].column, 71);
    // A one-cell move that would take the frame wholly off the screen is refused.
    FrameDescriptor at = frame_descriptors[a];
    // At column 80 one column of the frame is still visible, so this move is allowed, but a step
    // to 81 would leave none.
    at.column = 80;
    _frame(kOpMoveTo, &at, 0);
    _frame(kOpRight, nullptr, 0);
    EXPECT_EQ(frame_descriptors[a].column, 80);
    // A fixed frame ignores the move without a fatal error.
    frame_descriptors[a].flags |= kFixed;
    _frame(kOpLeftEdge, nullptr, 0);
    EXPECT_EQ(frame_descriptors[a].column, 80);
}

TEST_F(FrameTest, OpErrors) {
    // With no frame open the current frame is the screen itself, which cannot be closed.
    EXPECT_FATAL(170, _frame(kOpClose, nullptr, 0));
    EXPECT_FATAL(170, {
        const int a = open(1, 1, 3, 3);
        open(5, 5, 3, 3);
        frame(a, kOpClose, nullptr, 0);
        frame(a, kOpClose, nullptr, 0);  // already closed: must not close the other frame
    });
    EXPECT_FATAL(173, _frame(7, nullptr, 0));
    // Query takes no argument, so anything but 0 is an error.
    EXPECT_FATAL(178, _frame(kOpQuery, nullptr, 1));
    EXPECT_FATAL(179, _frame(kOpOutputMode, nullptr, 3));
    // Handle 21 is outside the table and gives 176; handle 4 is within it but not open and gives
    // 177.
    EXPECT_FATAL(176, _frame(kOpRaise, nullptr, 21));
    EXPECT_FATAL(177, _frame(kOpRaise, nullptr, 4));
    // Only the top frame can be reread, since the screen shows other frames' cells over a covered
    // one.
    EXPECT_FATAL(186, {
        const int a = open(1, 1, 3, 3);
        open(5, 5, 3, 3);
        frame(a, kOpReread, nullptr, 0);
    });
}

TEST_F(FrameTest, ScrollRecolourClearAndReread) {
    parameter &= ~kParShadow;
    // With the border the inside is rows 2 to 4 and columns 2 to 5; the scrolls must stay within
    // it.
    open(1, 1, 5, 6, kBorderSingle);
    _locate(2, 2);
    _printf("ab\ncd");
    _frame(kOpScrollUp, nullptr, 1);
    EXPECT_EQ(con.text(2, 2, 3), "cd");
    // The row that scrolling uncovers is blanked, and the border row below it stays where it was.
    EXPECT_EQ(con.text(4, 2, 5), "    ");
    EXPECT_EQ(con.text(5, 1, 2), "\xC0\xC4");
    _frame(kOpScrollRight, nullptr, 2);
    EXPECT_EQ(con.text(2, 2, 5), "  cd");
    FrameDescriptor colours = frame_descriptors[1];
    colours.text_attr = 0x4F;
    colours.border_attr = 0x2A;
    _frame(kOpRecolour, &colours, 0);
    // Recolouring reaches cells that already hold text: this one holds the "c".
    EXPECT_EQ(con.attr(2, 4), 0x4F);
    EXPECT_EQ(con.attr(1, 1), 0x2A);
    _frame(kOpClear, nullptr, 0);
    EXPECT_EQ(con.text(2, 2, 5), "    ");
    EXPECT_EQ(con.cell(1, 1).ch, 0xDA);
    // Written straight to the screen, behind the frame's back, so that only a reread can bring it
    // into the save buffer. The frame starts at row 1, column 1, so screen and frame coordinates
    // agree.
    con.cell(3, 3) = {'Z', 0x5E};
    con.set_cursor(4, 4);
    _frame(kOpReread, nullptr, 0);
    EXPECT_EQ(frame_cell(1, 3, 3), 0x5E00 | 'Z');
    // The reread takes over the hardware cursor position as well as the cells.
    EXPECT_EQ(_cursor_data(0, nullptr), 4);
}

TEST_F(FrameTest, BiosOutputModeDrawsTheSameCellsAndKeepsTheCursor) {
    // This cell will lie under the frame's bottom border, so after the close it can only come back
    // from frame 0's copy.
    con.cell(4, 4) = {'B', 0x2F};
    _frame(kOpOutputMode, nullptr, 1);
    parameter &= ~kParShadow;
    open(2, 2, 3, 6, kBorderSingle);
    EXPECT_EQ(con.text(2, 2, 7), "\xDA\xC4\xC4\xC4\xC4\xBF");
    _locate(2, 3);
    _printf("hi");
    EXPECT_EQ(con.text(3, 4, 5), "hi");
    EXPECT_EQ(con.cursor_row(), 3);
    // Frame row 2, column 3 is screen row 3, column 4; after two characters the cursor stands at
    // column 6.
    EXPECT_EQ(con.cursor_col(), 6);
    _frame(kOpClose, nullptr, 0);
    EXPECT_EQ(con.cell(4, 4).ch, 'B');  // frame 0 was read through the BIOS
    EXPECT_EQ(con.attr(4, 4), 0x2F);
}

// Output mode 2: every cell as cursor position, attribute and character on standard output.
class AnsiTest : public TuiTest {
  protected:
    // A screen of 2 rows by 3 columns keeps the full byte sequence short enough to compare.
    AnsiTest() : TuiTest(2, 3) {}
};

TEST_F(AnsiTest, SmallFrameBytes) {
    _frame(kOpOutputMode, nullptr, 2);
    FrameDescriptor d;
    d.height = 1;
    d.width = 2;
    d.text_attr = 0x1E;
    _frame(kOpOpen, &d, 0);
    printl(1, 0, "\x07\x1b");
    printl(1, 0xC1, "\x0d");
    // The PC and ANSI colour numbers have red and blue swapped: 1Eh is bright (1), yellow (33) on
    // blue (44), and C1h is blinking (5), blue (34) on red (41). Control characters are replaced
    // by others, since a terminal would act on them instead of showing them.
    const std::string expected =
        "\033[2J"
        "\033[1;1H\033[1;33;44m "
        "\033[1;2H\033[1;33;44m "
        "\033[1;3H\033[0;37;40m "
        "\033[2;1H\033[0;37;40m "
        "\033[2;2H\033[0;37;40m "  // (2,3) is shadow and the bottom-right cell: never written
        "\033[1;1H\033[1;33;44m*"
        "\033[1;2H\033[1;33;44m\x11"
        "\033[1;1H\033[1;33;44m "  // past the edge of the last row: the frame scrolls
        "\033[1;2H\033[1;33;44m "
        "\033[1;1H\033[5;34;41m\x0e";
    EXPECT_EQ(con.out(), expected);
}

TEST_F(AnsiTest, Utf8LocaleConvertsTheCharacterOnly) {
    con.set_utf8(true);
    _frame(kOpOutputMode, nullptr, 2);
    FrameDescriptor d;
    d.height = 1;
    d.width = 1;
    d.flags = 0;
    parameter &= ~kParShadow;
    _frame(kOpOpen, &d, 0);
    // Drops the bytes written by the open, so that only the printed character is compared.
    con.out().clear();
    printl(1, 0x07, "\xC4");
    // CP437 C4h is the horizontal line U+2500, three bytes in UTF-8; the escape sequences before
    // it are unchanged.
    EXPECT_EQ(con.out(), "\033[1;1H\033[0;37;40m\xE2\x94\x80");
    // In this mode a reread is refused with a negative result and not a fatal error.
    EXPECT_EQ(_frame(kOpReread, nullptr, 0), -2);
}

TEST_F(FrameTest, LocateClampsAndQueries) {
    open(2, 2, 10, 40);
    EXPECT_EQ(_locate(0, 0), 1u | 1u << 16);
    // Each call returns the position before the move, so the clamped column shows up only in the
    // next query: 99 becomes 41, the width plus 1.
    EXPECT_EQ(_locate(5, 99), 1u | 1u << 16);
    EXPECT_EQ(_locate(0, 0), 5u | 41u << 16);
    // Frame row 5 and column 41 in a frame at 2, 2 give screen row 2 + 5 - 1 = 6 and column 2 + 41
    // - 1 = 42.
    EXPECT_EQ(con.cursor_row(), 6);
    EXPECT_EQ(con.cursor_col(), 42);
    _locate(99, 0);
    EXPECT_EQ(_cursor_data(0, nullptr), 10);
}

TEST_F(FrameTest, CursorBarSwapsOnlyThePairAndComesBack) {
    parameter &= ~kParShadow;
    open(1, 1, 3, 20, 0, nullptr, 0x17);
    _locate(2, 1);
    _printdf(0, 0x1C, "~Open file");
    _locate(2, 1);
    EXPECT_EQ(_txcursor(50, 0), 0);
    EXPECT_EQ(_cursor_data(5, nullptr), 20);  // cut at the right edge
    // The pair to swap is taken from 17h: foreground 7 becomes 1 and background 1 becomes 7,
    // giving 71h. The hot letter's foreground C is not part of the pair, so only its background
    // changes.
    EXPECT_EQ(con.attr(2, 2), 0x71);
    EXPECT_EQ(con.attr(2, 1), 0x7C);  // the hot letter keeps its own foreground
    _locate(1, 1);
    // Drawing a bar first takes the old one off, wherever it was, and returns the old length.
    EXPECT_EQ(_txcursor(3, 0), 20);
    EXPECT_EQ(con.attr(2, 2), 0x17);
    EXPECT_EQ(con.attr(2, 1), 0x1C);
    EXPECT_EQ(con.attr(1, 3), 0x71);
    CursorRecord saved;
    // Op 10 only fills the record. Restoring it with op 11 must remove the later bar on row 3 and
    // redraw this one on row 1.
    _cursor_data(10, &saved);
    _locate(3, 5);
    _txcursor(2, 0);
    _cursor_data(11, &saved);
    EXPECT_EQ(con.attr(3, 5), 0x17);
    EXPECT_EQ(con.attr(1, 3), 0x71);
    EXPECT_EQ(_cursor_data(0, nullptr), 1);
    EXPECT_FATAL(225, _cursor_data(7, nullptr));
}

TEST_F(FrameTest, CursorFromARecordOrTheScreenStaysInsideTheFrame) {
    parameter &= ~kParShadow;
    open(5, 5, 3, 10);
    struct Case {
        uint16_t row, col;
        int want_row, want_col;
    };
    // Out-of-range positions are clamped as in locating: 0, 0 becomes 1, 1, and 200, 300 becomes
    // the last row and the width plus 1. The bar length of 0 means that no bar is drawn.
    for (const Case& k : {Case{0, 0, 1, 1}, Case{200, 300, 3, 11}}) {
        CursorRecord r = {k.row, k.col, 0x0607, 1, 1, 0, 0};
        _cursor_data(11, &r);
        EXPECT_EQ(_cursor_data(0, nullptr), k.want_row);
        EXPECT_EQ(_cursor_data(1, nullptr), k.want_col);
    }
    // Relative to the frame this is row -3, column -3, which must become 1, 1 before anything is
    // printed.
    con.set_cursor(1, 1);  // above and left of the frame
    _frame(kOpReread, nullptr, 0);
    EXPECT_EQ(_cursor_data(0, nullptr), 1);
    EXPECT_EQ(_cursor_data(1, nullptr), 1);
    _printf("ab");
    EXPECT_EQ(con.text(5, 5, 6), "ab");
}

TEST_F(FrameTest, BarIsTakenOffWhileCoveredAndPutBack) {
    parameter &= ~kParShadow;
    const int a = open(1, 1, 3, 20, 0, nullptr, 0x17);
    _locate(2, 1);
    _txcursor(5, 0);
    open(10, 10, 3, 3);
    // The bar is removed from the save buffer itself, not merely hidden on the screen, and is
    // drawn again when the frame returns to the top.
    EXPECT_EQ(frame_cell(a, 2, 1) >> 8, 0x17);
    _frame(kOpClose, nullptr, 0);
    EXPECT_EQ(con.attr(2, 1), 0x71);
}

TEST_F(FrameTest, ColourCodes) {
    open(1, 1, 3, 3, 0, nullptr, 0x1E, 0x9C);
    EXPECT_EQ(colour_attribute(1, kColText), 0x1E);
    EXPECT_EQ(colour_attribute(1, kColBorder), 0x9C);
    // Swapping the halves of 9Ch gives C9h, and the mask 77h removes blink and brightness, leaving
    // 41h. In the same way 1Eh gives E1h and then 61h.
    EXPECT_EQ(colour_attribute(1, kColBorderInverse), 0x41);
    EXPECT_EQ(colour_attribute(1, kColTextInverse), 0x61);
    // A value that is not a special code is the attribute itself.
    EXPECT_EQ(colour_attribute(1, 0x4F), 0x4F);
    EXPECT_EQ(colour_attribute(99, kColText),
              frame_descriptors[0].text_attr);  // no such frame: the screen's
}

TEST_F(FrameTest, WaitTimerAcrossMidnightAndSilentBeep) {
    // A day has 8,640,000 hundredths, so the clock starts half a second before midnight.
    platform::FakeClock late(0, 8'640'000 - 50);
    platform::ScopedClock scope(late);
    int32_t timer = 0;
    EXPECT_EQ(wait_timer(timer, 0), 0);
    EXPECT_EQ(timer, 8'640'000 - 50);
    late.advance_us(990'000);  // 99 hundredths, past midnight
    // The clock now reads 49, less than the stored start, so the start counts as the day before:
    // 49 + 50 = 99 hundredths have passed, one too few.
    EXPECT_EQ(wait_timer(timer, 100), 1);
    late.advance_us(10'000);
    EXPECT_EQ(wait_timer(timer, 100), 0);
    parameter &= ~kParBeep;
    sound_bell();
    EXPECT_EQ(con.bells(), 0);
    parameter |= kParBeep;
    sound_bell();
    EXPECT_EQ(con.bells(), 1);
    EXPECT_EQ(clamp_to_range(-5, 1, 9), 1);
    EXPECT_EQ(clamp_to_range(12, 1, 9), 9);
    EXPECT_EQ(fatal_error(0), 0);
}

TEST_F(FrameTest, ClosingTheLastFrameShowsTheScreenAsFound) {
    // Placed before the first open so that it becomes part of frame 0, which is what the close
    // uncovers.
    con.cell(3, 3) = {'Q', 0x2E};
    open(1, 1, 10, 10);
    EXPECT_NE(con.cell(3, 3).ch, 'Q');
    _frame(kOpClose, nullptr, 0);
    EXPECT_EQ(con.cell(3, 3).ch, 'Q');
    EXPECT_EQ(con.attr(3, 3), 0x2E);
    EXPECT_EQ(top_frame, 0);
    EXPECT_EQ(frame_handle, 0);
}

}  // namespace
}  // namespace tui
