/*
 * Drives edit_use_interface through whole dialog sessions and checks its return key,
 * use_interface, com_parameter_string and the rows drawn on the screen. Each test queues its keys
 * and snapshots on the console before the call, because the call returns only when the dialogs
 * have ended. A snapshot is therefore taken at its place among the keys, and the expectations look
 * at it afterwards.
 */
#include <initializer_list>
#include <string>

#include "editor/settings/use_interface.h"
#include "kblink/learn.h"
#include "testing/editor_fixture.h"
#include "tui/frame.h"
#include "tui/help.h"

using namespace kblink;

using namespace editor;

namespace editor_test {
namespace {

class UseInterfaceTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        tui::wait_key(tui::kKeyWaitInstall, nullptr);
    }
    // Sets the string and the record parsed from it together, since the dialog presets from the
    // record while the tests compare the string.
    void start_with(const char* parameters) {
        com_parameter_string = parameters;
        parse_use_interface(use_interface, parameters);
    }
    void keys(std::initializer_list<uint16_t> words) {
        for (uint16_t w : words) con.key(w);
    }
    // The row of a snapshot (the last by default) that holds `text`, or "".
    std::string row_with(const std::string& text, int snapshot = -1) const {
        // Only the first matching row is returned. With no snapshots the result is "", but an
        // index past the last one throws from at().
        const auto& shots = con.snapshots();
        if (shots.empty()) return "";
        for (const std::string& row : snapshot < 0 ? shots.back() : shots.at(size_t(snapshot)))
            if (row.find(text) != std::string::npos) return row;
        return "";
    }
};

// A key word with the scan code in the high byte and the character, here 0x20, in the low byte.
constexpr uint16_t kSpace = 0x3920;

TEST_F(UseInterfaceTest, Com2WithLearnBuildsTheLearningString) {
    // Relies on the fixture's record: the cursor starts on the first option, so two steps down
    // reach COM2.
    keys({kDown, kDown, kSpace, kEnter});          // COM2
    keys({kUp, kUp, kUp, kUp, kUp, kUp, kSpace});  // from 9600 up to LEARN
    con.snapshot();
    keys({kEnter});
    EXPECT_EQ(edit_use_interface(), tui::kKeyEnter);
    EXPECT_EQ(use_interface.interface, 2);
    // Baud 0 is the value behind LEARN, and it turns the rest of the string into "*".
    EXPECT_EQ(use_interface.baud, 0);
    EXPECT_EQ(com_parameter_string, "COM2:*");
    EXPECT_NE(row_with("LEARN").find("(\x07) 1. LEARN"), std::string::npos);
    EXPECT_NE(row_with("9600").find("( ) 7.  9600"), std::string::npos);
    // Both frames must be closed and the help reference cleared once the dialogs are done.
    EXPECT_EQ(tui::top_frame, 0);
    EXPECT_EQ(tui::help_reference, nullptr);
}

TEST_F(UseInterfaceTest, PresetsFromTheRecordAndKeepsAParityItCannotShow) {
    start_with("COM1:2400,M,7,2");
    con.snapshot();
    keys({kEnter});  // COM1 is preset
    con.snapshot();
    keys({kEnter});
    EXPECT_EQ(edit_use_interface(), tui::kKeyEnter);
    EXPECT_NE(row_with("2400").find("(\x07) 5.  2400"), std::string::npos);
    EXPECT_NE(row_with("1. 7").find("(\x07) 1. 7"), std::string::npos);
    // Parity M presets choice 4, which matches none of the three options, so none is marked. Enter
    // hands the same 4 back and the record keeps its M.
    for (const char* parity : {"1. NONE", "2. EVEN", "3. ODD"})
        EXPECT_NE(row_with(parity).find(std::string("( ) ") + parity), std::string::npos);
    EXPECT_EQ(com_parameter_string, "COM1:2400,M,7,2");
    EXPECT_NE(row_with("COM1", 0).find("(\x07) 2. COM1"), std::string::npos);
}

TEST_F(UseInterfaceTest, ADigitChoosesInTheGroupOfTheCursor) {
    start_with("COM1:9600,O,8,1");
    keys({kEnter});                                        // COM1 is preset
    // The digit is the option number, not the value: baud option 4 is 1200 because LEARN takes
    // number 1.
    keys({'4', kTab, '2', kTab, '1', kTab, '2', kEnter});  // 1200, EVEN, 7 bits, 2 stop bits
    EXPECT_EQ(edit_use_interface(), tui::kKeyEnter);
    EXPECT_EQ(com_parameter_string, "COM1:1200,E,7,2");
}

TEST_F(UseInterfaceTest, EscInTheFormatGoesBackAndEscThereChangesNothing) {
    start_with("COM1:2400,E,7,2");
    keys({kEnter, kDown, kDown, kSpace});  // to the format; NONE
    keys({kEsc});                          // back to the first dialog
    keys({kDown, kSpace, kEsc});           // COM2, then cancel
    EXPECT_EQ(edit_use_interface(), tui::kKeyEsc);
    EXPECT_EQ(com_parameter_string, "COM1:2400,E,7,2");
    // The edits go into a local copy of the record, which is stored only after Enter.
    EXPECT_EQ(use_interface.interface, 1);
    EXPECT_EQ(use_interface.parity, 'E');
    // No key left over shows that each dialog took just the keys meant for it.
    EXPECT_EQ(con.pending(), 0u);
}

TEST_F(UseInterfaceTest, F1ShowsTheHelpOfEachDialog) {
    tui::read_help_file(KTB_BIN_DIR "/KTBEDIT.HLP");
    start_with("COM1:9600,O,8,1");
    keys({kF1});
    con.snapshot();
    // The first Esc leaves the help, Enter opens the format dialog, and F1 asks for help there.
    keys({kEsc, kEnter, kF1});
    con.snapshot();
    // One Esc each for the help, the format dialog and the first dialog.
    keys({kEsc, kEsc, kEsc});
    EXPECT_EQ(edit_use_interface(), tui::kKeyEsc);
    tui::clear_help();
    EXPECT_NE(row_with("Where the keyboard hangs", 0), "");
    EXPECT_NE(row_with("LEARN lets the editor find the format", 1), "");
}

TEST_F(UseInterfaceTest, CableEndsAfterTheFirstDialog) {
    start_with("COM2:19200,N,8,1");
    // Two steps up from COM2 reach the cable, which skips the format dialog, so a single Enter is
    // enough.
    keys({kUp, kUp, kSpace, kEnter});
    EXPECT_EQ(edit_use_interface(), tui::kKeyEnter);
    EXPECT_EQ(use_interface.interface, 0);
    EXPECT_EQ(com_parameter_string, "");
}

}  // namespace
}  // namespace editor_test
