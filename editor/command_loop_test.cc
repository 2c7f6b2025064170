// The command loop: enabling rules, the Defaults menu, the utilities and the menu wiring.
#include "editor/command_loop.h"

#include "core/key_table.h"
#include "core/models.h"
#include "core/settings.h"
#include "editor/startup.h"
#include "testing/editor_spine.h"

using namespace core;

using namespace editor;

namespace editor_test {
namespace {

using CommandLoopTest = SpineTest;

TEST_F(CommandLoopTest, EnablingFollowsModelAndModified) {
    struct Case {
        uint16_t model;
        bool hotkeys, add_defaults;
    };
    const Case cases[] = {
        {0, true, false},           {1, true, false},
        {kModelCedar, false, true}, {kModelDogwood, true, true},
        {kModelHazel, true, true},  {kModelLarch, true, true},
        {5, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        matrix_size = c.model;
        apply_menu_rules();
        EXPECT_EQ(menu_item_enabled(kCmdHotkey0), c.hotkeys);
        EXPECT_EQ(menu_item_enabled(kCmdHotkey1), c.hotkeys);
        EXPECT_EQ(menu_item_enabled(kCmdAddDefaults), c.add_defaults);
    }
    EXPECT_FALSE(menu_item_enabled(kKeySave));
    EXPECT_FALSE(menu_item_enabled(kCmdSaveAs));
    EXPECT_FALSE(menu_item_enabled(kCmdWriteKeytable));
    modified = 1;
    apply_menu_rules();
    EXPECT_TRUE(menu_item_enabled(kKeySave));
    EXPECT_TRUE(menu_item_enabled(kCmdSaveAs));
    EXPECT_TRUE(menu_item_enabled(kCmdWriteKeytable));

    EXPECT_EQ(defaults_menu_size(), 11);
    expert_mode = 1;
    apply_menu_rules();
    EXPECT_EQ(defaults_menu_size(), 14);
}

TEST_F(CommandLoopTest, UtilitiesMarkTheTableModifiedOnlyWhenItChanged) {
    tui::wait_key(tui::kKeyWaitInstall, nullptr);
    run_command(kCmdProtectAll);  // nothing to protect
    EXPECT_EQ(modified, 0);
    chain_add_tail(key_assignments[3], make_record(0x8E, 0x02, 0x00, std::vector<uint8_t>{0x1E}));
    undo_note_saved();
    run_command(kCmdUnprotectAll);  // nothing protected yet
    EXPECT_EQ(modified, 0);
    run_command(kCmdProtectAll);
    EXPECT_EQ(modified, 1);
    undo_note_saved();
    run_command(kCmdProtectAll);
    EXPECT_EQ(modified, 0);

    matrix_size = kModelHazel;
    run_command(kCmdAddDefaults);
    EXPECT_EQ(modified, 1);
    undo_note_saved();
    run_command(kCmdAddDefaults);  // every key is assigned now
    EXPECT_EQ(modified, 0);
}

TEST_F(CommandLoopTest, ModelAndLanguageChangesShowTheMarkAndAreOfferedForSaving) {
    struct Case {
        const char* name;
        uint16_t item;  // the item's letter in the Configuration menu
        std::vector<uint16_t> dialog;
    };
    const Case cases[] = {
        {"model", 's', {kDown, ' ', kEnter}},
        {"language", 'l', {kDown, ' ', kEnter}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modified = 0;
        matrix_size = 1;
        language = 0;
        con.key(kEsc);    // the information box
        con.key(0x2E00);  // Alt+C
        con.key(c.item);
        for (uint16_t k : c.dialog) con.key(k);
        con.snapshot();
        con.key(kAltX);
        con.snapshot();
        con.key('n');  // do not save
        con.key('y');  // exit
        EXPECT_EQ(run_ktbedit({"KTBEDIT"}, nullptr), 0);
        EXPECT_EQ(modified, 1);
        ASSERT_GE(con.snapshots().size(), 2u);
        EXPECT_EQ(con.snapshots()[0][24].substr(77, 2), " *");
        EXPECT_TRUE(shown("The current KTB table is modified and not saved."));
        con.snapshots_clear();
    }
}

TEST_F(CommandLoopTest, MenuItemsAndShortcutsReachTheCommands) {
    // Alt+F opens the File menu, "n" chooses New; F3 opens the requester; the Defaults menu
    // edits defaults_info in place; Alt+C "c" saves the configuration.
    current_file_name = dir + "/OLD.KTB";
    con.key(kEsc);    // the information box
    con.key(0x2100);  // Alt+F
    con.key('n');
    con.key(kF3);
    con.key(0x2000);  // Alt+D
    con.key('s');     // 2. SHIFT level
    con.key('p');     // Protect
    con.key(kEnter);
    con.key(0x2E00);  // Alt+C
    con.key('c');     // its box closes by itself
    con.key(kAltX, 0, 4'000'000);
    con.key('y');
    EXPECT_EQ(run_ktbedit({"KTBEDIT"}, nullptr), 0);
    EXPECT_EQ(current_file_name, "*.KTB");
    EXPECT_EQ(chooser_calls, std::vector<std::string>{"Load file"});
    EXPECT_EQ(file_bytes(dir + "/KTBEDIT.CFG").size(), 16u);
    EXPECT_EQ(defaults_info[0], '2');
    EXPECT_EQ(defaults_info[3], 'X');
    EXPECT_EQ(con.pending(), 0u);
}

}  // namespace
}  // namespace editor_test
