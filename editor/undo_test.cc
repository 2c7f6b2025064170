// Undo and redo on a headless console: every kind of change put back and made again byte for
// byte, the length of the history, redo dropped by a new change, the modified mark and the
// status messages.
#include "editor/undo.h"

#include <string>
#include <vector>

#include "core/image_writer.h"
#include "core/key_table.h"
#include "core/models.h"
#include "core/settings.h"
#include "core/table_state.h"
#include "editor/command_loop.h"
#include "editor/menu_bar.h"
#include "editor/startup.h"
#include "emulator/keyboard.h"
#include "testing/editor_spine.h"
#include "testing/editor_transfer.h"
#include "tui/frame.h"

using namespace core;

using namespace editor;

namespace editor_test {
namespace {

constexpr uint16_t kSpace = 0x3920, kCtrlY = 0x1519, kDel = 0x5300;
constexpr uint16_t kAltU = 0x1600;
// The key codes of Ctrl+Z and Ctrl+Y as the command loop gets them, and their BIOS key words.
constexpr int kUndo = tui::kKeyCtrlA + 25, kRedo = tui::kKeyCtrlA + 24;
constexpr uint16_t kCtrlZWord = 0x2C1A, kCtrlYWord = 0x1519;

void add(int key, uint8_t mask, uint8_t value, uint8_t attributes, std::vector<uint8_t> content) {
    chain_enqueue(key_assignments[key], make_record(mask, value, attributes, content));
}

// The table the cases start from: Birch, a few keys, a module string, a convert table.
void base_table() {
    clear_table();
    reset_settings();
    add(1, 0x8E, 0x00, 0x01, {0x1E, 0x9E});
    add(1, 0x8E, 0x02, 0x05, {0x30, 0xB0});
    add(2, 0, 0, 0x1B, {0x2E});
    add(130, 0, 0, 0x40, {'M', '2'});
    const uint8_t convert[] = {0x61, 0x01, 0x1E, 0x62, 0x01, 0x30, 0};
    set_c_string(ascii_conversion_string, reinterpret_cast<const char*>(convert));
}

// The main screen's frame and keys, without the rest of start-up, so commands run one by one.
class UndoTest : public SpineTest {
  protected:
    void SetUp() override {
        SpineTest::SetUp();
        use_dialog_keys();
        open_main_frame();
    }
    void script(const std::vector<uint16_t>& words) {
        for (uint16_t w : words) con.key(w);
    }
    // The function-key line, where the undo messages show, without its trailing blanks.
    std::string status() const {
        std::string s = con.text(25, 2, 45);
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    bool marked() const { return con.text(25, 68, 0).find('*') != std::string::npos; }
};

// Each kind of change, undone and redone: the image byte for byte and every setting (the
// packed state holds them all) come back, and the mark is clear exactly at the loaded table.
TEST_F(UndoTest, EveryKindOfChangeIsUndoneAndRedoneExactly) {
    struct Case {
        const char* what;
        int code;
        std::vector<uint16_t> keys;
        const char* message;
        void (*setup)() = nullptr;
    };
    const Case cases[] = {
        {"key stored", kKeyKeys, {kEnter, 'a', 'b', kEnter, kEsc, kEsc}, "Edit key A01"},
        {"level deleted", kKeyKeys, {kRight, kEnter, kCtrlY, kEnter, kEsc, kEsc}, "Edit key A02"},
        {"module switch", kKeyModules, {kSpace, kEnter}, "Modules"},
        {"level deleted in the listing",
         kKeyList,
         {kEnter, kCtrlY, kEnter, kEsc},
         "Modify key A02"},
        {"copy",
         kCmdCopyKey,
         {kCtrlY, 'A', '0', '2', kTab, kCtrlY, 'A', '0', '5', kEnter},
         "Copy key A05"},
        {"swap",
         kCmdSwapKeys,
         {kCtrlY, 'A', '0', '2', kTab, kCtrlY, 'A', '0', '4', kEnter},
         "Swap keys A02 A04"},
        {"protect all", kCmdProtectAll, {}, "Protect all keys"},
        {"unprotect all", kCmdUnprotectAll, {}, "Unprotect all keys"},
        {"add defaults",
         kCmdAddDefaults,
         {},
         "Add default key assignment",
         [] { matrix_size = kModelHazel; }},
        {"sound", kCmdSound, {kCtrlY, '5', '0', kTab, kCtrlY, '4', '0', kEnter}, "Sound"},
        {"hot key", kCmdHotkey0, {kCtrlY, 'x', kTab, kSpace, kEnter}, "Hotkey 0"},
        {"interface", kCmdInterface, {kDown, kDown, kSpace, kEnter, kEnter}, "Interface"},
        {"repeat", kCmdRepeatDelay, {kUp, kSpace, kEnter}, "Repeat/Delay"},
        {"slow output", kCmdSlowOutput, {kUp, kSpace, kTab, kSpace, kEnter}, "SlowOutputSpeed"},
        {"special flags", kKeyFlags, {kSpace, kEnter}, "Special flags", [] { expert_mode = 1; }},
        {"convert table", kCmdConvertTable, {kDel, kEsc}, "ASCII-Convert-Table"},
        {"model", kCmdMatrixSize, {kDown, kDown, kSpace, kEnter}, "Matrix size"},
        {"language", kCmdKeybLanguage, {kDown, kDown, kSpace, kEnter}, "KEYB language"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        base_table();
        if (c.setup) c.setup();
        modified = 0;
        undo_reset();
        const TableState before = save_table_state();
        const std::vector<uint8_t> before_image = current_image();
        script(c.keys);
        run_command(c.code);
        ASSERT_EQ(con.pending(), 0u);
        const TableState after = save_table_state();
        ASSERT_NE(after, before);
        const std::vector<uint8_t> after_image = current_image();
        const uint16_t model_after = matrix_size;

        run_command(kUndo);
        EXPECT_EQ(current_image(), before_image);
        EXPECT_EQ(save_table_state(), before);
        EXPECT_EQ(status(), std::string("Undone: ") + c.message);
        EXPECT_EQ(modified, 0);
        EXPECT_FALSE(marked());

        run_command(kRedo);
        EXPECT_EQ(current_image(), after_image);
        EXPECT_EQ(save_table_state(), after);
        EXPECT_EQ(matrix_size, model_after);
        EXPECT_EQ(status(), std::string("Redone: ") + c.message);
        EXPECT_EQ(modified, 1);
        EXPECT_TRUE(marked());
        EXPECT_EQ(tui::top_frame, main_frame_handle);
    }
}

// The history under a long run of steps: 200 kept, each undo the exact table before its step,
// the oldest dropped, redo walking all the way forward again.
TEST_F(UndoTest, KeepsTwoHundredStepsEachExactly) {
    constexpr int kSteps = kUndoLimit + 50;
    std::vector<TableState> states{save_table_state()};
    for (int i = 0; i < kSteps; ++i) {
        undo_begin("Step");
        add(i % 128, 0x8E, static_cast<uint8_t>(i / 128 * 2), 0x01,
            {static_cast<uint8_t>(1 + i % 100), 0x1E});
        default_repeat = static_cast<uint8_t>(i);
        undo_end();
        states.push_back(save_table_state());
    }
    EXPECT_EQ(undo_figures().undo_steps, kUndoLimit);
    for (int i = kSteps - 1; i >= kSteps - kUndoLimit; --i) {
        ASSERT_EQ(undo_step(), "Undone: Step");
        ASSERT_EQ(save_table_state(), states[static_cast<size_t>(i)]) << i;
    }
    EXPECT_EQ(undo_step(), "Nothing to undo");
    EXPECT_EQ(save_table_state(), states[kSteps - kUndoLimit]);
    for (int i = 0; i < kUndoLimit; ++i) ASSERT_EQ(redo_step(), "Redone: Step");
    EXPECT_EQ(redo_step(), "Nothing to redo");
    EXPECT_EQ(save_table_state(), states.back());
}

TEST_F(UndoTest, ANewChangeDropsWhatCouldBeRedone) {
    base_table();
    undo_reset();
    const TableState start = save_table_state();
    run_command(kCmdProtectAll);
    const TableState protected_ = save_table_state();
    script({kCtrlY, '5', '0', kEnter});
    run_command(kCmdSound);
    run_command(kUndo);
    run_command(kUndo);
    EXPECT_EQ(save_table_state(), start);
    EXPECT_EQ(undo_figures().redo_steps, 2);

    script({kEsc});
    run_command(kCmdSound);  // left with Esc: no change, redo stays
    EXPECT_EQ(undo_figures().redo_steps, 2);
    run_command(kRedo);
    EXPECT_EQ(save_table_state(), protected_);
    script({kDown, kSpace, kEnter});
    run_command(kCmdRepeatDelay);
    EXPECT_EQ(undo_figures().redo_steps, 0);
    run_command(kRedo);
    EXPECT_EQ(status(), "Nothing to redo");
    run_command(kUndo);
    EXPECT_EQ(status(), "Undone: Repeat/Delay");
    EXPECT_EQ(save_table_state(), protected_);
}

// Commands that change nothing of the table add no step: Esc in a dialog, a utility with
// nothing to do, the editor's own preferences, saving.
TEST_F(UndoTest, CommandsThatChangeNothingAddNoStep) {
    base_table();
    current_file_name = dir + "/T.KTB";
    undo_reset();
    script({kEsc});
    run_command(kCmdSound);
    script({kDown, kSpace, kTab, kSpace, kEnter});  // scan codes, expert mode
    run_command(kCmdInputMode);
    run_command(kKeySave);
    clear_table();
    undo_reset();
    run_command(kCmdProtectAll);
    EXPECT_EQ(undo_figures().undo_steps, 0);
    run_command(kUndo);
    EXPECT_EQ(status(), "Nothing to undo");
    EXPECT_EQ(input_mode, 1);
    EXPECT_EQ(expert_mode, 1);
}

// Two levels stored in one visit of the picture are two steps.
TEST_F(UndoTest, EachLevelStoredIsAStep) {
    base_table();
    undo_reset();
    script({kEnter, 'a', kEnter, kEsc, kRight, kRight, kRight, kEnter, 'b', kEnter, kEsc, kEsc});
    run_command(kKeyKeys);
    ASSERT_EQ(undo_figures().undo_steps, 2);
    run_command(kUndo);
    EXPECT_EQ(status(), "Undone: Edit key A04");
    EXPECT_TRUE(key_assignments[0]);
    EXPECT_FALSE(key_assignments[3]);
    EXPECT_EQ(modified, 1);
    run_command(kUndo);
    EXPECT_FALSE(key_assignments[0]);
    EXPECT_EQ(modified, 0);
}

// The mark follows the saved state: a save moves it, Read keytable makes the keyboard's table
// the unmodified one, Open and New start a new history.
TEST_F(UndoTest, TheModifiedMarkFollowsTheSavedState) {
    base_table();
    current_file_name = dir + "/T.KTB";
    undo_reset();
    run_command(kCmdProtectAll);
    run_command(kKeySave);
    EXPECT_EQ(modified, 0);
    run_command(kCmdUnprotectAll);
    EXPECT_EQ(modified, 1);
    run_command(kUndo);  // back at the saved table
    EXPECT_EQ(modified, 0);
    EXPECT_FALSE(marked());
    run_command(kUndo);  // before the save
    EXPECT_EQ(modified, 1);
    EXPECT_TRUE(marked());
    run_command(kRedo);
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(file_bytes(dir + "/T.KTB"), current_image());

    // Read keytable: the keyboard holds the sample table.
    base_table();
    add(9, 0x8E, 0, 0x01, {0x10});
    const std::vector<uint8_t> keyboard_table = current_image();
    emulator::Keyboard kb{emulator::Config{}};
    ASSERT_TRUE(kb.load_image(
        {reinterpret_cast<const char*>(keyboard_table.data()), keyboard_table.size()}));
    connect_keyboard(kb);
    base_table();
    modified = 0;
    undo_reset();
    const TableState before = save_table_state();
    script({kEnter});  // the transfer box
    run_command(kCmdReadKeytable);
    EXPECT_EQ(modified, 1);  // the keyboard's table is not the file's
    ASSERT_NE(save_table_state(), before);
    run_command(kUndo);
    EXPECT_EQ(status(), "Undone: Read keytable");
    EXPECT_EQ(save_table_state(), before);
    EXPECT_EQ(modified, 0);
    run_command(kRedo);
    EXPECT_EQ(modified, 1);

    // New starts over: nothing to undo, and the new table is the saved one.
    run_command(kCmdNew);
    run_command(kUndo);
    EXPECT_EQ(status(), "Nothing to undo");
    EXPECT_EQ(modified, 0);
}

class UndoProgramTest : public SpineTest {
  protected:
    void script(const std::vector<uint16_t>& words) {
        for (uint16_t w : words) con.key(w);
    }
};

// The whole program: Ctrl+Z and Ctrl+Y as the terminal delivers them, on a loaded file; a chain
// of edits undone to the loaded table clears the mark and saves the file unchanged.
TEST_F(UndoProgramTest, CtrlZAndCtrlYInTheRunningEditor) {
    base_table();
    const std::string path = write_table("T.KTB");
    const std::vector<uint8_t> loaded = file_bytes(path);
    con.key(kEsc);  // the information box
    con.key(kAltU);
    con.key('p');  // Protect all keys
    script({kF4, kEnter, 'z', kEnter, kEsc, kEsc});
    con.key(kAltU);
    con.key('c');  // Copy key A02 onto A05
    script({kCtrlY, 'A', '0', '2', kTab, kCtrlY, 'A', '0', '5', kEnter});
    con.snapshot();
    con.key(kCtrlZWord);
    con.snapshot();
    con.key(kCtrlZWord);
    con.key(kCtrlZWord);
    con.snapshot();
    con.key(kCtrlZWord);
    con.snapshot();
    con.key(kCtrlYWord);
    con.key(kCtrlZWord);
    con.key(0x3C00);  // F2 saves the table as loaded
    con.key(kAltX);
    con.key('y');
    EXPECT_EQ(run_ktbedit({"KTBEDIT", path}, nullptr), 0);
    const auto& screens = con.snapshots();
    ASSERT_EQ(screens.size(), 4u);
    const auto line = [&](size_t i) { return screens[i][24]; };
    EXPECT_NE(line(0).find("*"), std::string::npos);
    EXPECT_NE(line(1).find("Undone: Copy key A05"), std::string::npos) << line(1);
    EXPECT_NE(line(1).find("*"), std::string::npos);
    EXPECT_NE(line(2).find("Undone: Protect all keys"), std::string::npos) << line(2);
    EXPECT_EQ(line(2).find("*"), std::string::npos) << line(2);
    EXPECT_NE(line(3).find("Nothing to undo"), std::string::npos) << line(3);
    EXPECT_EQ(file_bytes(path), loaded);
}

}  // namespace
}  // namespace editor_test
