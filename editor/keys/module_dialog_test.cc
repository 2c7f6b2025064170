// Edit Modules and its two sub-forms on a headless console.
#include <string>

#include "core/settings.h"
#include "editor/keys/modules.h"
#include "editor/settings/barcode_strings.h"
#include "testing/editor_fixture.h"
#include "tui/frame.h"

using namespace core;

using namespace editor;

namespace editor_test {
namespace {

class ModuleDialogTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        use_dialog_keys();
    }
    void tabs(int n) {
        for (int i = 0; i < n; ++i) con.key(kTab);
    }
};

TEST_F(ModuleDialogTest, EnterWritesTheSwitchesBackAndMarksOnlyChanges) {
    default_device_mode = 0x00BF;
    con.key(kEnter);
    EXPECT_EQ(get_module_pos(), tui::kKeyCloseBox);
    EXPECT_EQ(default_device_mode, 0x00BF);
    EXPECT_EQ(modified, 0);

    // BA2 by its hot letter sets both health-card bits; Sentinels unticked sets 0800.
    con.key('b');
    con.key('s');
    con.key(kEnter);
    EXPECT_EQ(get_module_pos(), tui::kKeyCloseBox);
    EXPECT_EQ(default_device_mode, 0x00BF | 0x0140 | 0x0800);
    EXPECT_TRUE(marked());
    // BA1 clears both again.
    con.key('a');
    con.key(kEnter);
    get_module_pos();
    EXPECT_EQ(default_device_mode & 0x0140, 0);
}

TEST_F(ModuleDialogTest, StringButtonsOpenTheirModuleKeysWithoutTakingTheTicks) {
    default_device_mode = 0x00BF;
    con.key(' ');  // untick bar-code AutoInput ...
    tabs(19);      // ... then the Header button of track 2
    con.key(kEnter);
    EXPECT_EQ(get_module_pos(), 10000 + 130);
    EXPECT_EQ(default_device_mode, 0x00BF);
    con.key(kEsc);
    EXPECT_EQ(get_module_pos(), tui::kKeyEsc);
    EXPECT_EQ(tui::top_frame, 0);
}

TEST_F(ModuleDialogTest, BarcodeSetupBuildsBothStrings) {
    // 19200, ODD, RTS OFF, 8 data bits, 1 stop bit, use it, init string ^M^J.
    con.key(kDown);  // the cursor starts on the chosen 9600: 19200
    con.key(' ');
    con.key('d');   // ODD
    con.key('f');   // RTS OFF
    con.key(kTab);  // data bits
    con.key(kDown);
    con.key(' ');
    con.key(kTab);  // stop bits, first option
    con.key(' ');
    con.key('u');
    con.key('i');
    type("^M^J");
    con.key(kEnter);
    con.key(kEsc);
    EXPECT_EQ(edit_barcode_interface(), tui::kKeyEsc);
    EXPECT_EQ(std::string(c_string(barcode_params_string)), std::string("\x01"
                                                                        "19200,O,8,1\x04\x13"));
    EXPECT_EQ(std::string(c_string(barcode_init_string)), "\x0D\x0A");
    EXPECT_TRUE(marked());

    // Read back as the same choices; unticking "use it" empties the parameter string.
    con.snapshot();
    con.key('u');
    con.key(kEnter);
    con.key(kEsc);
    edit_barcode_interface();
    bool shown = false;
    for (const std::string& row : con.snapshots().at(0)) {
        shown = shown || row.find("^M^J") != std::string::npos;
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(c_string(barcode_params_string), "");
    EXPECT_EQ(std::string(c_string(barcode_init_string)), "\x0D\x0A");
}

TEST_F(ModuleDialogTest, BadReadStringAsCharacters) {
    type("Err {CR}");
    con.key(kEnter);
    con.key(kEsc);
    EXPECT_EQ(edit_msr_bad_read_string(), tui::kKeyEsc);
    EXPECT_EQ(std::string(c_string(msr_bad_read_string)), "Err \x0D");
    EXPECT_TRUE(marked());
    // Emptying it.
    undo_note_saved();
    con.key(0x1900 | 0x19, 0x04);  // Ctrl-Y blanks the field
    con.key(kEnter);
    con.key(kEsc);
    edit_msr_bad_read_string();
    EXPECT_EQ(c_string(msr_bad_read_string), "");
    EXPECT_TRUE(marked());
}

}  // namespace
}  // namespace editor_test
