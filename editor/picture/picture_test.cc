/*
 * Runs the keyboard picture on a simulated console and checks what it returns, remembers and
 * draws. Some tests read the key tables directly, comparing names, labels and neighbour links with
 * the position names and the compiler. The others queue keys, mouse events and snapshots in `con`
 * and then call get_key_pos, which works through them; a script therefore has to finish with
 * something that ends the picture. `matrix_size` selects the model, `key_assignments` the label
 * colours, and `picture_key` carries the bar from one call to the next, so tests set it again
 * where the start matters.
 */
#include "editor/picture/picture.h"

#include <cstring>
#include <string>
#include <vector>

#include "compiler/key_position.h"
#include "core/picture_layout.h"
#include "core/picture_table.h"
#include "testing/editor_fixture.h"
#include "tui/frame.h"
#include "tui/mouse.h"

using namespace core;

using namespace editor;

namespace editor_test {
namespace {

// Raw keyboard words with the scan code in the high byte and no character in the low one;
// get_key_pos sees them translated, so Ctrl+Left (0x7300) arrives as 1504.
constexpr uint16_t kShiftTab = 0x0F00, kCtrlHome = 0x7700, kCtrlEnd = 0x7500;
constexpr uint16_t kCtrlUp = 0x8D00, kCtrlLeft = 0x7300;
// These are the model numbers that go into `matrix_size` and index the picture tables.
constexpr int kAlder = 0, kBirch = 1, kCedar = 2, kDogwood = 3, kIvy = 8, kLarch = 9;
// The bar swaps a label's foreground and background but leaves the bright bit with the foreground:
// 0x17 becomes 0x71, and 0x1F of an assigned key becomes 0x79.
constexpr uint8_t kBar = 0x71, kAssignedBar = 0x79;

class PictureTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        tui::wait_key(tui::kKeyWaitInstall, nullptr);
    }
    // Screen cell of a picture label on model `model`.
    static std::pair<int, int> screen_of(int model, int key) {
        // Label positions count from 1 inside the frame, whose top border is on screen row 4,
        // hence the -1. A01 on Birch, at row 13 and column 3 of a frame starting in column 8, lies
        // at screen row 16, column 10.
        const picture::PictureKey& k = picture::picture_keys(model)[key];
        return {4 + k.row - 1, picture::kFrames[model].column + k.column - 1};
    }
    void click(int model, int key) {
        const auto [row, col] = screen_of(model, key);
        con.click(row, col);
    }
    // The picture looks only at whether the entry is set, so the contents of the record do not
    // matter here.
    void assign(int key) { key_assignments[key] = make_record(0, 0, 0x1E, {}); }
};

TEST_F(PictureTest, PositionNamesOfNumbersAndBack) {
    struct Case {
        int model;
        int code;
        const char* name;
    };
    const Case cases[] = {
        {kIvy, 10000, "A01"},   {kIvy, 10016, "B01"},   {kCedar, 10002, "A03"},
        {kBirch, 10002, "A03"}, {kCedar, 10077, "A06"}, {kLarch, 10066, "E16"},
        {kBirch, 10141, "KLT"}, {kAlder, 10012, ""},    {kBirch, 9999, "???"},
        {kBirch, 10142, "???"}, {kBirch, 10999, "???"}, {kBirch, 0, "???"},
    };
    for (const Case& c : cases) {
        matrix_size = static_cast<uint16_t>(c.model);
        EXPECT_STREQ(number_to_key_pos(c.code), c.name) << c.model << " " << c.code;
    }
    // Ivy has no A06, so a name that is valid on other models gives 0 here. The lines after it
    // show that case and a trailing blank count.
    matrix_size = kIvy;
    EXPECT_EQ(key_pos_to_number("A06"), 0);
    EXPECT_EQ(key_pos_to_number("B01"), 10016);
    EXPECT_EQ(key_pos_to_number("M1H"), 10128);
    EXPECT_EQ(key_pos_to_number("b01"), 0);
    EXPECT_EQ(key_pos_to_number("B01 "), 0);
    EXPECT_EQ(key_pos_to_number("[]"), 0);
    matrix_size = kAlder;
    EXPECT_EQ(key_pos_to_number(""), 0);  // not the first key without a position
}

// Every model: the names round-trip, the compiler reads each name as the same key, every
// label lies inside the frame without touching another, and the arrow keys never leave the
// labelled keys.
TEST_F(PictureTest, EveryKeyOfEveryModelAgreesWithTheCompilerAndThePicture) {
    // Counts named keys below 128 only, leaving out the module keys from 128 up. Alder has 7 rows
    // of 12, which makes 84.
    const int named_keys[picture::kModels] = {84, 128, 125, 115, 119, 80, 128, 115, 35, 115};
    for (int model = 0; model < picture::kModels; ++model) {
        SCOPED_TRACE("model " + std::to_string(model));
        matrix_size = static_cast<uint16_t>(model);
        // The compiler's number for Larch differs from the picture's; the other models use the
        // same number in both.
        const int compiler_type = model == kLarch ? 7 : model;  // HAZ
        const picture::PictureKeys& keys = picture::picture_keys(model);
        const int width = picture::kFrames[model].width;
        // One spare row and column allow the 1-based label positions to be used as indexes without
        // conversion.
        std::vector<std::string> rows(15, std::string(width + 1, ' '));
        int named = 0;
        for (int key = 0; key < 142; ++key) {
            const std::string name = number_to_key_pos(10000 + key);
            const picture::PictureKey& k = keys[key];
            if (name.empty()) {
                EXPECT_FALSE(k.on_picture()) << key;
                // get_key_pos takes a single step to the left when it starts on a key the model
                // lacks, so this link must reach a shown key directly.
                EXPECT_TRUE(keys[k.left].on_picture()) << key;
                continue;
            }
            named += key < 128;
            EXPECT_EQ(key_pos_to_number(name), 10000 + key) << name;
            EXPECT_EQ(ktbc::key_slot(name, compiler_type), key) << name;
            const int length = static_cast<int>(std::strlen(k.label()));
            // These limits are asserted, not just expected, because the loop below indexes `rows`
            // with them; a label outside the frame has to stop the test first.
            ASSERT_GE(k.row, 2) << name;
            ASSERT_LE(k.row, 13) << name;
            ASSERT_GE(k.column, 2) << name;
            ASSERT_LE(k.column + length - 1, width - 1) << name;
            // Looks one cell beyond each end, so neighbours need a gap. On Birch A01 fills columns
            // 3 to 5 and A02 7 to 9; the check for A02 begins at the empty column 6.
            for (int c = k.column - 1; c <= k.column + length; ++c) {
                EXPECT_EQ(rows[k.row][c], ' ') << name << " touches another label";
                if (c >= k.column && c < k.column + length) rows[k.row][c] = 'x';
            }
            // A link may lead back to the key itself, as at an edge. Left and right must also stay
            // in the row, since Home and End follow them.
            for (int next : {k.left, k.right, k.up, k.down})
                EXPECT_TRUE(keys[next].on_picture()) << name << " leads to key " << next;
            EXPECT_EQ(keys[k.left].row, k.row) << name;
            EXPECT_EQ(keys[k.right].row, k.row) << name;
        }
        EXPECT_EQ(named, named_keys[model]);
    }
}

TEST_F(PictureTest, ArrowKeysGoToTheNearestKeyInTheirDirection) {
    struct Case {
        int model;
        const char* from;
        char direction;  // l r u d
        const char* to;
    };
    // A key whose target is itself marks an edge. The up and down cases are listed separately
    // because the two directions need not mirror each other: E02 leads up to A01 on Larch, but A01
    // leads down to E01.
    const Case cases[] = {
        {kBirch, "A01", 'l', "A01"},                                 // edge of the row
        {kBirch, "A01", 'd', "A01"},                                 // edge of the picture
        {kBirch, "A01", 'u', "B01"},   {kBirch, "H01", 'u', "M3H"},  // keys to module lines
        {kBirch, "H07", 'u', "KLH"},   {kBirch, "M3H", 'd', "H01"},
        {kBirch, "KLH", 'u', "BCH"},  // past the box line, not to M2T beside it
        {kBirch, "BCH", 'd', "KLH"},   {kBirch, "BCT", 'r', "BCT"},
        {kBirch, "M2T", 'r', "FIH"},   {kBirch, "M1H", 'u', "M1H"},
        {kIvy, "FRT", 'd', "G05"},  // nothing below within reach: the nearest row
        {kDogwood, "B02", 'd', "A01"}, {kDogwood, "A03", 'u', "B07"},  // the space bar
        {kDogwood, "B11", 'd', "A04"}, {kCedar, "A05", 'r', "A06"},    // across the gap
        {kCedar, "E01", 'u', "F01"},   {kCedar, "F01", 'u', "M3H"},
        {kLarch, "E02", 'u', "A01"},   {kLarch, "A01", 'd', "E01"},
        {kLarch, "F01", 'd', "F01"},
    };
    for (const Case& c : cases) {
        matrix_size = static_cast<uint16_t>(c.model);
        const picture::PictureKeys& keys = picture::picture_keys(c.model);
        // Each `from` must exist on its model: an unknown name gives 0, and the index would become
        // -10000.
        const picture::PictureKey& k = keys[key_pos_to_number(c.from) - 10000];
        const int next = c.direction == 'l'   ? k.left
                         : c.direction == 'r' ? k.right
                         : c.direction == 'u' ? k.up
                                              : k.down;
        EXPECT_STREQ(keys[next].name.data(), c.to) << c.model << " " << c.from << c.direction;
    }
}

TEST_F(PictureTest, DrawsTheFrameModuleLinesAndAssignedKeysInTheBorderColour) {
    matrix_size = kBirch;
    // A01 is assigned and A02 is not, so the two label colours can be compared side by side below;
    // M1T and M1H do the same on a module line.
    assign(0);
    assign(129);  // M1T
    const int handle = draw_picture();
    ASSERT_GT(handle, 0);
    EXPECT_EQ(con.text(4, 8, 8), "\xDA");
    EXPECT_EQ(con.text(4, 74, 74), "\xBF");
    EXPECT_NE(con.text(4).find(" Birch "), std::string::npos);
    EXPECT_EQ(con.text(17, 8, 8), "\xC0");
    EXPECT_EQ(con.text(5, 9, 8 + static_cast<int>(picture::kModuleLines[0].size())),
              picture::kModuleLines[0]);
    EXPECT_EQ(con.attr(5, 14), 0x13);  // "MSR_track_1"
    // The cell between the labels holds character 0, so the length 7 is given explicitly; without
    // it the expected string would end after "A01".
    EXPECT_EQ(con.text(16, 10, 16), std::string("A01\0A02", 7));
    EXPECT_EQ(con.attr(16, 10), 0x1F);
    EXPECT_EQ(con.attr(16, 14), 0x17);
    EXPECT_EQ(con.text(9, 10, 12), "H01");
    EXPECT_EQ(con.attr(5, 10), 0x17);  // M1H
    EXPECT_EQ(con.attr(5, 26), 0x1F);  // M1T
    tui::frame(handle, tui::kOpClose, nullptr, 0);

    matrix_size = kCedar;
    const int cedar = draw_picture();
    EXPECT_EQ(con.text(4, 2, 2), "\xDA");
    EXPECT_EQ(con.text(4, 77, 77), "\xBF");
    EXPECT_NE(con.text(4).find(" Cedrix "), std::string::npos);
    EXPECT_EQ(con.text(5, 10, 12), "M1H");
    EXPECT_EQ(con.text(16, 4, 6), "[ ]");
    tui::frame(cedar, tui::kOpClose, nullptr, 0);
}

TEST_F(PictureTest, KeysMoveTheBarAndEndThePicture) {
    struct Case {
        int model;
        int start;
        std::vector<uint16_t> keys;
        int result;
        int remembered;
    };
    // In the third case the bar goes from key 0 up to 16, down to 0, stays there on Left and
    // reaches 15 with End. Eleven Ups stop at key 128 (M1H), whose upper neighbour is itself.
    const Case cases[] = {
        {kBirch, 0, {kRight, kRight, kEnter}, 10002, 2},
        {kBirch, 0, std::vector<uint16_t>(11, kUp), 1097, 128},  // ends on Esc below
        {kBirch, 0, {kUp, kDown, kLeft, kEnd}, 1097, 15},
        {kBirch, 20, {kHome}, 1097, 16},
        {kBirch, 0, {kCtrlHome}, 1097, 112},  // key 124 (H13), then Home
        {kBirch, 50, {kCtrlEnd}, 1097, 15},
        {kCedar, 0, {kCtrlHome}, 1097, 62},  // F23, then Home across both blocks
        {kBirch, 141, {kTab}, 1097, 141},
        {kBirch, 0, {kShiftTab}, 1097, 0},
        {kBirch, 0, {kTab, kTab, kShiftTab, kEnter}, 10001, 1},
        {kBirch, 3, {kF5, kF10, kPgDn, kPgUp, kCtrlUp, 'x', kEnter}, 10003, 3},  // ignored
        {kBirch, 3, {kCtrlLeft}, 1504, 3},  // anything else ends it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.model) + " from " + std::to_string(c.start));
        matrix_size = static_cast<uint16_t>(c.model);
        picture_key = c.start;
        for (uint16_t key : c.keys) con.key(key);
        // 1097 is the code of Esc. Cases expecting it only move the bar, so the key that ends the
        // picture is added here; the others end by themselves.
        if (c.result == 1097) con.key(kEsc);
        EXPECT_EQ(get_key_pos(), c.result);
        EXPECT_EQ(picture_key, c.remembered);
        EXPECT_EQ(tui::top_frame, 0);
        EXPECT_EQ(tui::region_count(), 1);  // the frame's regions went with it
    }
}

TEST_F(PictureTest, StartsOnTheLeftNeighbourOfAKeyTheModelDoesNotHave) {
    matrix_size = kBirch;
    picture_key = 0;
    con.key(kEnd);
    con.key(kEsc);
    EXPECT_EQ(get_key_pos(), 1097);
    // Asserted because the next part relies on key 15 being remembered when the model changes.
    ASSERT_EQ(picture_key, 15);  // A16

    matrix_size = kAlder;  // A-G x 12: no A16
    // The snapshot is queued like a key and taken when the picture reaches it, so it shows the bar
    // before Enter is read.
    con.snapshot();
    con.key(kEnter);
    EXPECT_EQ(get_key_pos(), 10011);  // A12
    const auto [row, col] = screen_of(kAlder, 11);
    // Three bar cells followed by the plain 0x17 show that the bar is exactly as wide as the
    // label. Snapshots index from 0, hence the -1.
    EXPECT_EQ(con.attr_snapshots().at(0).at(row - 1).substr(col - 1, 4), "\x71\x71\x71\x17");

    matrix_size = kCedar;
    picture_key = 126;
    con.key(kEnter);
    EXPECT_EQ(get_key_pos(), 10124);
}

TEST_F(PictureTest, TabReachesKeysWithoutLabelWithAnEmptyBar) {
    matrix_size = kAlder;
    assign(11);
    picture_key = 11;  // A12, the last key of row A
    con.snapshot();
    con.key(kTab);
    con.snapshot();
    con.key(kEnter);
    EXPECT_EQ(get_key_pos(), 10012);
    const auto [row, col] = screen_of(kAlder, 11);
    const auto& shots = con.attr_snapshots();
    EXPECT_EQ(shots.at(0).at(row - 1).substr(col - 1, 3), "\x79\x79\x79");
    // After Tab the old label is back in its assigned colour. The loop then searches the whole
    // screen, since a bar for a key without a label could turn up at any position.
    EXPECT_EQ(shots.at(1).at(row - 1).substr(col - 1, 3), "\x1F\x1F\x1F");
    for (const std::string& line : shots.at(1))
        for (char a : line) {
            EXPECT_NE(static_cast<uint8_t>(a), kBar);
            EXPECT_NE(static_cast<uint8_t>(a), kAssignedBar);
        }

    // The first run left the bar on key 12, so the start is set again.
    picture_key = 11;
    con.key(kTab);
    con.key(kRight);
    con.key(kEnter);
    EXPECT_EQ(get_key_pos(), 10016);  // B01, the next key on the picture
}

TEST_F(PictureTest, ClickAndReleaseChooseAKey) {
    // Keys that come in while a button is down or just released are thrown away.
    constexpr int64_t kAfterRelease = 10'000;
    matrix_size = kBirch;
    // Press and release on one label. C06 is the sixth key of the third row, and rows are 16
    // numbers apart: 2 * 16 + 5 = 37.
    click(kBirch, 37);  // C06
    EXPECT_EQ(get_key_pos(), 10037);
    EXPECT_EQ(picture_key, 37);

    // Dragged from one key to another: the key under the release.
    const auto [r1, c1] = screen_of(kBirch, 0);
    const auto [r2, c2] = screen_of(kBirch, 133);  // M3T
    // The last argument is the button state: pressed on A01, still held on M3T, then released
    // there. The second event replaces the marked key, giving 10133.
    con.mouse(r1, c1, 1);
    con.mouse(r2, c2, 1);
    con.mouse(r2, c2, 0);
    EXPECT_EQ(get_key_pos(), 10133);

    // A press that starts or ends off the keys chooses nothing.
    picture_key = 5;
    con.click(8, 20);  // inside the frame, on no key
    con.mouse(r1, c1, 1);
    con.mouse(8, 20, 1);
    con.mouse(8, 20, 0);
    con.key(kEnter, 0, kAfterRelease);
    // 10000 and not 10005: the press on A01 had already moved the bar there, and dragging off the
    // label cancelled only the click. Enter then takes the bar's key.
    EXPECT_EQ(get_key_pos(), 10000);

    // A release that follows no click on a key (here a press on a menu title) is passed over.
    tui::frame_init();
    tui::MouseRegion title;
    title.row = 1;
    title.column = 1;
    title.height = 1;
    title.width = 5;
    // A click in this region reports a menu title code, which the picture ignores; the release
    // after it finds no marked key. The bar therefore stays on key 5 until Enter.
    title.code = tui::kKeyMenuTitle;
    tui::mousekey(0, tui::kMkRegister, &title);
    picture_key = 5;
    con.click(1, 2);
    con.key(kEnter, 0, kAfterRelease);
    EXPECT_EQ(get_key_pos(), 10005);

    con.click(4, 11);  // the close box
    // The close box is a code the picture does not handle itself, so it ends the loop and is
    // returned as it came.
    EXPECT_EQ(get_key_pos(), tui::kKeyCloseBox);
}

}  // namespace
}  // namespace editor_test
