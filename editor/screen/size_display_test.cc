#include <string>

#include "core/image_writer.h"
#include "core/key_table.h"
#include "editor/screen/size_display.h"
#include "editor/undo.h"
#include "testing/editor_fill_table.h"
#include "testing/editor_fixture.h"
#include "tui/frame.h"

using namespace core;

using namespace editor;

namespace editor_test {
namespace {

struct SizeCase {
    int model;
    int size;
    int flag;
    uint8_t modified;
    const char* shown;  // columns 68-79 of the status row
    const char* box;    // text of the box that opens, or null
};

class SizeDisplay : public EditorTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeDisplay, ShowsTheFreeBytesAndWarnsOrReports) {
    const SizeCase& c = GetParam();
    tui::wait_key(tui::kKeyWaitInstall, nullptr);
    tui::FrameDescriptor d;
    d.height = 25;
    d.width = 80;
    d.flags = tui::kFixed;
    main_frame_handle = tui::_frame(tui::kOpOpen, &d, 0);
    d.height = 5;
    d.width = 20;
    d.flags = tui::kCentre;
    const int dialog = tui::_frame(tui::kOpOpen, &d, 0);  // the size check runs under a dialog too
    matrix_size = static_cast<uint16_t>(c.model);
    fill_to(c.size);
    undo_reset();
    if (c.modified) shift_lock ^= 1;  // a change that keeps the size
    ASSERT_EQ(ktb_table_size(), c.size);

    con.snapshot();
    con.key(kEnter);
    check_ktb_size(c.flag);
    EXPECT_EQ(con.text(25, 68, 79), c.shown);
    EXPECT_EQ(tui::frame_handle, dialog);
    if (c.box) {
        ASSERT_EQ(con.snapshots().size(), 1u);
        EXPECT_NE(con.snapshots()[0].at(11).find(c.box), std::string::npos);
    } else {
        EXPECT_EQ(con.pending(), 2u);  // no box asked for a key
    }
}

constexpr const char* kLow = "Warning: Less than 40 bytes free.";
constexpr const char* kTooLarge = "KTB table too large to fit into the EEPROM.";

INSTANTIATE_TEST_SUITE_P(Cases, SizeDisplay,
                         ::testing::Values(SizeCase{7, 6361, 1, 1, "Free:   39 *", kLow},
                                           SizeCase{4, 6361, 1, 1, "Free: 1831 *", nullptr},
                                           SizeCase{7, 6361, 0, 0, "Free:   39  ", nullptr},
                                           SizeCase{7, 6360, 1, 0, "Free:   40  ", nullptr},
                                           SizeCase{7, 6400, 1, 0, "Free:    0  ", kLow},
                                           SizeCase{7, 6401, 0, 0, "Free:   -1  ", kTooLarge},
                                           SizeCase{0, 312, 1, 0, "Free: 7880  ", nullptr}));

}  // namespace
}  // namespace editor_test
