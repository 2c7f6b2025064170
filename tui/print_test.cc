// Tests of formatted and raw output into frames.
#include "tui/print.h"

#include "testing/tui_fixture.h"

namespace tui {
namespace {

// Opens small frames, prints into them and compares what con then shows (characters, attributes,
// bells) with the expected screen, along with return values and the cursor. SetUp clears the
// shadow bit after the base set-up has run, so the tests draw frames without it.
class PrintTest : public TuiTest {
  protected:
    void SetUp() override {
        TuiTest::SetUp();
        parameter &= ~kParShadow;
    }
};

TEST_F(PrintTest, TextEndingAtTheEdgeLeavesTheCursorPastItThenWraps) {
    open(1, 1, 3, 10);
    EXPECT_EQ(printl(1, 0, "0123456789"), 10);
    // Called with zeros, _locate reports the cursor: row in the low 16 bits, column in the high
    // 16. Column 11 in a frame 10 wide shows that the wrap waits for the next character.
    EXPECT_EQ(_locate(0, 0), 1u | 11u << 16);
    printl(1, 0, "ab");
    EXPECT_EQ(con.text(2, 1, 2), "ab");
    EXPECT_EQ(_locate(0, 0), 2u | 3u << 16);
    // On the last row the whole frame, border rows too, scrolls up.
    _locate(3, 9);
    printl(1, 0, "xyz");
    EXPECT_EQ(con.text(2, 9, 10), "xy");
    EXPECT_EQ(con.text(3, 1, 2), "z ");
    EXPECT_EQ(con.text(1, 1, 2), "ab");
    EXPECT_EQ(printl(1, 0, "~not special\n"), 13);
}

TEST_F(PrintTest, HotLettersFollowTheParameterBit) {
    open(1, 1, 3, 20, 0, nullptr, 0x17, 0x1C);
    EXPECT_EQ(_printdf(0, 17, "~File"), 4);
    EXPECT_EQ(con.text(1, 1, 4), "File");
    EXPECT_EQ(con.attr(1, 1), 0x1C);
    EXPECT_EQ(con.attr(1, 2), 0x17);
    parameter &= ~kParHotLetters;
    _locate(2, 1);
    _printdf(0, 17, "~File");
    EXPECT_EQ(con.attr(2, 1), 0x17);
    // A doubled tilde switches the rest to the hot colour.
    _locate(3, 1);
    // The hot-letter bit is still clear here, so this also proves that "~~" works without it.
    _printdf(0, 17, "F~~ile");
    EXPECT_EQ(con.text(3, 1, 4), "File");
    EXPECT_EQ(con.attr(3, 1), 0x17);
    EXPECT_EQ(con.attr(3, 2), 0x1C);
    EXPECT_EQ(con.attr(3, 4), 0x1C);
    EXPECT_EQ(length_without_tildes("~F~~ile~"), 4);
}

TEST_F(PrintTest, NewlineOnTheLastInsideRowScrollsTheInside) {
    open(1, 1, 4, 10, kBorderSingle);
    _locate(2, 2);
    _printf("one\ntwo\nthree");
    // The explicit length keeps the two zero bytes, at which a plain literal would end.
    EXPECT_EQ(con.text(2, 2, 6), std::string("two\0\0", 5));  // fresh cells hold character 0
    EXPECT_EQ(con.text(3, 2, 6), "three");
    EXPECT_EQ(con.text(4, 1, 3), "\xC0\xC4\xC4");  // the border stays
    EXPECT_EQ(con.text(1, 1, 3), "\xDA\xC4\xC4");
    EXPECT_EQ(con.cell(2, 1).ch, 0xB3);
}

TEST_F(PrintTest, ControlCharacters) {
    open(1, 1, 5, 40, kBorderSingle);
    _locate(2, 2);
    _printf("a\tb\x0b\tc");  // tab stops at 9, 17...; an 11 shifts them by one
    EXPECT_EQ(con.cell(2, 9).ch, 'b');
    EXPECT_EQ(con.cell(2, 10).ch, 0x0B);
    EXPECT_EQ(con.cell(2, 18).ch, 'c');
    _locate(3, 2);
    // "abc" fills columns 2-4, 8 steps back so X replaces c, then 13 returns to column 2 and Y and
    // 01h replace a and b. The cursor ends on column 4, where the later print starts.
    _printf("abc\x08X\rY\x01");
    EXPECT_EQ(con.text(3, 2, 4), "Y\x01X");
    parameter |= kParBeep;
    _printf("\x07");
    EXPECT_EQ(con.bells(), 1);
    EXPECT_EQ(_printf("%-5s|%3d", "ab", 7), 9);
    EXPECT_EQ(con.text(3, 4, 12), "ab   |  7");
}

TEST_F(PrintTest, TooLongTextIsFatal) {
    open(1, 1, 5, 40);
    const std::string visible(81, 'x');
    // Only 40 characters are visible, so it is the total of 40 + 122 = 162 that breaks the 161
    // limit.
    const std::string with_tildes = std::string(40, 'x') + std::string(122, '~');  // 162
    EXPECT_EQ(_printf("%s", std::string(80, 'x').c_str()), 80);
    EXPECT_FATAL(231, _printf("%s", visible.c_str()));
    EXPECT_FATAL(231, _printf("%s", with_tildes.c_str()));
}

TEST_F(PrintTest, PrintingIntoACoveredFrameShowsOnlyWhereItIsUncovered) {
    const int a = open(1, 1, 3, 20);
    // Covers columns 5-9 of the first frame, which hides "efghi" but not "j" in column 10.
    open(1, 5, 3, 5);
    printl(a, 0, "abcdefghij");
    EXPECT_EQ(con.text(1, 1, 4), "abcd");
    EXPECT_EQ(con.cell(1, 5).ch, 0);
    EXPECT_EQ(con.text(1, 10, 10), "j");
    EXPECT_EQ(con.attr(1, 1), 0x17);
}

}  // namespace
}  // namespace tui
