// Tests of mouse regions and the mouse poll: clicks, repeat, leaving, dragging, scroll bar.
#include "tui/mouse.h"

#include "testing/tui_fixture.h"
#include "tui/keys.h"

namespace tui {
namespace {

class MouseTest : public TuiTest {
  protected:
    void SetUp() override {
        TuiTest::SetUp();
        wait_key(kKeyWaitInstall, nullptr);
    }
    int wait(MouseRegion* record = nullptr) { return wait_key(kKeyWaitPlain, record); }
};

TEST_F(MouseTest, ClickOnARegionThenRelease) {
    open(3, 5, 6, 20, kBorderSingle);
    MouseRegion ok{4, 3, 1, 6, 5000, 0};
    _mousekey(kMkRegister, &ok);
    MouseRegion rel{5, 3, 1, 6, 5001, kRegionRelease | kRegionCovered};
    _mousekey(kMkRegister, &rel);
    EXPECT_EQ(region_at(region_count() - 1).type, kRegionRelease);  // 80h is cleared
    con.click(6, 9);
    MouseRegion record;
    EXPECT_EQ(wait(&record), 5000);
    EXPECT_EQ(record.row, 4);
    EXPECT_EQ(record.column, 3);
    EXPECT_EQ(record.width, 6);
    EXPECT_EQ(mouse_frame, 1);
    EXPECT_EQ(mouse_x, 4);
    EXPECT_EQ(mouse_y, 5);
    EXPECT_EQ(wait(), 995);
    con.click(7, 9);
    EXPECT_EQ(wait(), 5001);
    EXPECT_EQ(wait(), 993);
    con.click(5, 10);  // the inside of the frame
    EXPECT_EQ(wait(), 998);
    EXPECT_EQ(wait(), 993);
    con.click(20, 70);  // the bare screen
    EXPECT_EQ(wait(), 998);
    EXPECT_EQ(mouse_frame, 0);
    EXPECT_EQ(wait(&record), 993);
    con.key('k');
    EXPECT_EQ(wait(&record), 'k');
    EXPECT_EQ(record.row, 0);
}

TEST_F(MouseTest, ClickOnACoveredFrameComesBackWhenThatFrameIsCurrent) {
    const int a = open(2, 2, 6, 20);
    MouseRegion r{2, 2, 1, 5, 4242, 0};
    _mousekey(kMkRegister, &r);
    const int b = open(10, 30, 5, 10);
    con.mouse(3, 4, 1);
    EXPECT_EQ(wait(), 4242);
    EXPECT_EQ(mouse_frame, a);
    frame(a, kOpQuery, nullptr, 0);
    EXPECT_EQ(wait(), 4242);  // again, now that its frame is current
    con.mouse(3, 4, 0);
    EXPECT_EQ(wait(), 995);
    frame(b, kOpQuery, nullptr, 0);
    con.key('z');
    EXPECT_EQ(wait(), 'z');  // the stored release was for frame a: discarded
}

TEST_F(MouseTest, ArrowHeldRepeatsAfterAQuarterSecondThenEveryThreeHundredths) {
    open(1, 1, 12, 20);
    MouseRegion up{2, 20, 1, 1, kKeyUp, 0x0F};
    _mousekey(kMkRegister, &up);
    con.mouse(2, 20, 1);
    con.mouse(2, 20, 0, 350'000);
    const int64_t t0 = platform::now_us();
    std::vector<int64_t> at;
    int code;
    while ((code = wait()) == kKeyUp) at.push_back(platform::now_us() - t0);
    EXPECT_EQ(code, 993);
    EXPECT_EQ(at, (std::vector<int64_t>{0, 250'000, 280'000, 310'000, 340'000}));
}

TEST_F(MouseTest, ScrollBarArrowHeldRepeatsAcrossCalls) {
    open(1, 1, 12, 20);
    ScrollBar bar{2, 20, 10, 16, 1, 0x01};
    con.mouse(11, 20, 1);  // the down arrow
    con.mouse(11, 20, 0, 350'000);
    const int64_t t0 = platform::now_us();
    std::vector<int64_t> at;
    int code;
    while ((code = run_scrollbar(&bar)) == kKeyDown) at.push_back(platform::now_us() - t0);
    EXPECT_EQ(code, 993);
    EXPECT_EQ(at, (std::vector<int64_t>{0, 250'000, 280'000, 310'000, 340'000}));
    EXPECT_EQ(bar.position, 6);
}

TEST_F(MouseTest, LeavingARegionOfTypeOne) {
    open(1, 1, 10, 40);
    MouseRegion a{2, 2, 1, 5, 4000, 0};
    MouseRegion b{2, 10, 1, 5, 4010, kRegionLeaves};
    _mousekey(kMkRegister, &a);
    _mousekey(kMkRegister, &b);
    con.mouse(2, 3, 1);
    con.mouse(2, 11, 1);
    con.mouse(2, 12, 1);
    con.mouse(2, 12, 0);
    EXPECT_EQ(wait(), 4000);
    EXPECT_EQ(wait(), 994);
    EXPECT_EQ(wait(), 994);
    EXPECT_EQ(wait(), 993);
}

TEST_F(MouseTest, MotionOnATypeTenRegionAndKeysDroppedWhileHeld) {
    open(1, 1, 10, 40);
    MouseRegion list{2, 2, 5, 30, 4100, kRegionMotion};
    _mousekey(kMkRegister, &list);
    con.mouse(3, 3, 1);
    con.key('x');  // typed while the button is held: thrown away
    con.mouse(4, 3, 1);
    con.mouse(4, 3, 0);
    EXPECT_EQ(wait(), 4100);
    EXPECT_EQ(wait(), 4100);
    EXPECT_EQ(mouse_x, 4);
    EXPECT_EQ(wait(), 995);
    con.key('y');
    EXPECT_EQ(wait(), 'y');
}

TEST_F(MouseTest, SwappedButtons) {
    open(1, 1, 10, 40);
    MouseRegion r{2, 2, 1, 5, 4300, 0};
    _mousekey(kMkRegister, &r);
    EXPECT_EQ(_mousekey(kMkSwapped, nullptr), 0);
    EXPECT_EQ(_mousekey(kMkQuery, nullptr), 1);
    con.mouse(2, 3, 2);  // the physical right button now acts as the left one
    con.mouse(2, 3, 0);
    EXPECT_EQ(wait(), 4300);
    EXPECT_EQ(wait(), 995);
    _mousekey(kMkNormal, nullptr);
    EXPECT_EQ(_mousekey(kMkQuery, nullptr), 0);
    right_status = 4711;
    con.mouse(2, 3, 2);
    con.mouse(2, 3, 0);
    EXPECT_EQ(wait(), 4711);
    EXPECT_EQ(wait(), 996);
    // Moved off its region while held, the right button is still one press.
    con.mouse(2, 3, 2);
    con.mouse(5, 20, 2);
    con.mouse(5, 20, 0);
    EXPECT_EQ(wait(), 4711);
    EXPECT_EQ(wait(), 996);
}

TEST_F(MouseTest, DraggingTheBorderMovesTheFrame) {
    parameter &= ~kParShadow;
    open(5, 5, 6, 20, kBorderSingle);
    con.mouse(5, 8, 1);  // grab the top border at frame column 4
    con.mouse(6, 9, 1);
    con.flags(platform::kLeftShift);  // a shift change during the drag is taken in on the way
    con.mouse(12, 30, 1);
    con.mouse(12, 30, 0);
    EXPECT_EQ(wait(), 993);  // the release after the drag
    EXPECT_EQ(frame_descriptors[1].row, 12);
    EXPECT_EQ(frame_descriptors[1].column, 27);
    EXPECT_EQ(con.cell(12, 27).ch, 0xDA);
    EXPECT_EQ(con.attr(5, 5), 0x07);
    // The frame's regions moved with it.
    con.click(13, 28);
    EXPECT_EQ(wait(), 998);
    // A fixed frame swallows the grab and stays.
    frame_descriptors[1].flags |= kFixed;
    con.mouse(12, 30, 1);
    con.mouse(3, 3, 1);
    con.mouse(3, 3, 0);
    con.key('q');
    EXPECT_EQ(wait(), 993);
    EXPECT_EQ(frame_descriptors[1].row, 12);
}

TEST_F(MouseTest, RegionListOrderAndRemoval) {
    const int a = open(1, 1, 10, 10);
    const int b = open(1, 20, 10, 10);
    MouseRegion r{1, 1, 1, 1, 1, 0};
    insert_mouse_region(a, &r);  // joins a's regions, below all of b's
    int last_a = 0;
    for (int i = 0; i < region_count(); ++i) {
        if (region_at(i).frame == a) last_a = i;
    }
    EXPECT_EQ(region_at(last_a).code, 1);
    EXPECT_EQ(region_at(last_a + 1).frame, b);
    frame(a, kOpRaise, nullptr, a);
    EXPECT_EQ(region_at(region_count() - 1).code, 1);
    const int three = open(15, 1, 3, 3);
    const int before = region_count();
    MouseRegion out;
    EXPECT_EQ(mousekey(three, kMkRemoveLast, &out), 1);
    EXPECT_EQ(out.code, 998);
    EXPECT_EQ(mousekey(three, kMkRemoveLast, &out), 1);
    EXPECT_EQ(out.code, 1705);
    EXPECT_EQ(mousekey(three, kMkRemoveLast, &out), 0);
    EXPECT_EQ(region_count(), before - 2);
    EXPECT_FATAL(180, _mousekey(5, nullptr));
}

TEST_F(MouseTest, TwoHundredRegionsAtMost) {
    EXPECT_FATAL(181, {
        MouseRegion r{1, 1, 1, 1, 7, 0};
        for (int i = 0; i < 200; ++i) _mousekey(kMkRegister, &r);
    });
}

TEST_F(MouseTest, ScrollBar) {
    open(1, 1, 12, 20);
    ScrollBar bar;
    bar.row = 2;
    bar.column = 20;
    bar.length = 10;
    bar.positions = 16;
    bar.position = 1;
    bar.flags = 0x01;
    const int regions = region_count();
    con.key(0x50E0);
    EXPECT_EQ(run_scrollbar(&bar), kKeyDown);
    EXPECT_EQ(bar.position, 2);
    EXPECT_EQ(region_count(), regions);
    EXPECT_EQ(con.cell(2, 20).ch, 0x18);
    EXPECT_EQ(con.cell(11, 20).ch, 0x19);
    EXPECT_EQ(con.cell(3, 20).ch, 0xFE);  // thumb of position 1
    // A press on the up arrow at position 1 changes nothing and waits on; its release ends.
    bar.position = 1;
    con.click(2, 20);
    EXPECT_EQ(run_scrollbar(&bar), 993);
    EXPECT_EQ(bar.position, 1);
    con.mouse(8, 20, 1);
    EXPECT_EQ(run_scrollbar(&bar), kKeyTrack);
    EXPECT_EQ(bar.position, (8 - 2) * 16 / 7);
    EXPECT_EQ(region_count(), regions);
    con.mouse(8, 20, 0);  // the next call registers the track again: its release
    EXPECT_EQ(run_scrollbar(&bar), 995);
    con.key('a');
    EXPECT_EQ(run_scrollbar(&bar), 'a');
    // Horizontal, with a position beyond the last: the thumb stays on the last track cell.
    bar = ScrollBar{2, 2, 5, 16, 40, 0};
    con.key('b');
    EXPECT_EQ(run_scrollbar(&bar), 'b');
    EXPECT_EQ(con.text(2, 2, 8), std::string("\x1B\xB2\xB2\xFE\x1A\0\0", 7));
    bar.length = 3;
    EXPECT_FATAL(241, run_scrollbar(&bar));
}

TEST(NoMouse, NothingComesFromAMissingDriver) {
    platform::FakeClock clock;
    platform::ScopedClock scope(clock);
    platform::HeadlessConsole con(25, 80, false);
    platform::set_console(&con);
    reset_library();
    wait_key(kKeyWaitInstall, nullptr);
    int bx = 5, cx = 5, dx = 5;
    EXPECT_EQ(mouse_driver(3, &bx, &cx, &dx), 0);
    EXPECT_EQ(bx + cx + dx, 0);
    con.click(1, 1);
    con.key('n');
    EXPECT_EQ(wait_key(kKeyWaitPlain, nullptr), 'n');
    platform::set_console(nullptr);
}

}  // namespace
}  // namespace tui
