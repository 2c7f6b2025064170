// The File menu's commands: saving, loading, the questions around them and leaving.
#include "editor/files/file_commands.h"

#include <signal.h>
#include <sys/resource.h>

#include <fstream>

#include "core/key_table.h"
#include "core/models.h"
#include "core/settings.h"
#include "editor/command_loop.h"
#include "testing/editor_spine.h"
#include "tui/frame.h"

using namespace core;

using namespace editor;

namespace editor_test {
namespace {

using FileCommandsTest = SpineTest;

// Gives key 3 one more record, so that the image built from memory differs from a file written
// before the call.
void add_one_key() {
    chain_add_tail(key_assignments[3], make_record(0x8E, 0x02, 0x00, std::vector<uint8_t>{0x1E}));
}

// The unassigned question comes from command_save alone; save_table_file does not repeat it. The
// new name does not exist yet, so no overwrite question follows either, and the single Enter is
// enough. A second question would break the count or the check for pending keys.
TEST_F(FileCommandsTest, F2WithoutANameIsSaveAsAndAsksTheUnassignedQuestionOnce) {
    tui::wait_key(tui::kKeyWaitInstall, nullptr);
    matrix_size = kModelCedar;  // an empty Cedar table leaves its alphanumeric block unassigned
    modified = 1;
    chooser_answer = dir + "/new";
    con.snapshot();
    // Keys are queued before the command runs, because run_command comes back after the dialogs
    // have ended.
    con.key(kEnter);
    run_command(kKeySave);
    EXPECT_EQ(times_shown("Some keys are unassigned."), 1);
    ASSERT_EQ(chooser_calls, std::vector<std::string>{"Save file as ..."});
    EXPECT_EQ(current_file_name, dir + "/new.ktb");  // the extension in the name's case
    EXPECT_EQ(file_bytes(dir + "/new.ktb"), current_image());
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(con.pending(), 0u);

    // With a name F2 saves without the requester; No to the question saves nothing.
    con.key('n');
    run_command(kKeySave);
    EXPECT_EQ(chooser_calls.size(), 1u);
}

// The table gets a key after OLD.KTB was written, so file and memory differ until a save succeeds.
// That lets the comparison with current_image() tell a refused overwrite from an accepted one.
TEST_F(FileCommandsTest, SaveAsAsksBeforeOverwriting) {
    tui::wait_key(tui::kKeyWaitInstall, nullptr);
    const std::string old = write_table("OLD.KTB");
    add_one_key();
    chooser_answer = old;
    con.snapshot();
    con.key(kEsc);  // do not overwrite
    run_command(kCmdSaveAs);
    EXPECT_TRUE(shown("The KTB file exists."));
    EXPECT_NE(file_bytes(old), current_image());
    con.key(kEnter);
    run_command(kCmdSaveAs);
    EXPECT_EQ(file_bytes(old), current_image());

    // The requester left with Esc hands back its pattern: nothing is saved or asked.
    chain_add_tail(key_assignments[5], make_record(0x8E, 0x02, 0x00, std::vector<uint8_t>{0x1F}));
    chooser_answer.clear();
    // The current name is a real file here, which makes the case worth testing: requester_pattern
    // turns it into the directory with "*.KTB", and choose_file_name turns that wildcard into an
    // empty name. Handing back the plain name would count as a choice.
    EXPECT_EQ(current_file_name, old);
    run_command(kCmdSaveAs);
    EXPECT_NE(file_bytes(old), current_image());
    EXPECT_EQ(con.pending(), 0u);
}

// Covers both message groups of save_table_file: an error while writing (EFBIG) and errors that
// count as failing to open (EISDIR, ENOENT). In each case the current name and the modified mark
// stay as they were.
TEST_F(FileCommandsTest, FailedSaveKeepsTheOldFileAndTheTableModified) {
    tui::wait_key(tui::kKeyWaitInstall, nullptr);
    const std::string old = write_table("OLD.KTB");
    const std::vector<uint8_t> before = file_bytes(old);
    // Forty records with two data bytes each make the image larger than the 100 bytes allowed
    // below, so the write cannot complete.
    for (int k = 0; k < 40; ++k) {
        chain_add_tail(key_assignments[k],
                       make_record(0x8E, 0x02, 0x00, std::vector<uint8_t>{0x1E, 0x9E}));
    }
    modified = 1;

    // A full disk: the file-size limit stops the write part way.
    current_file_name = old;
    // The default action of SIGXFSZ ends the process; ignored, the write fails with EFBIG and the
    // editor can report it.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Lowering just the soft limit lets the test put the saved value back without privileges.
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    con.snapshot();
    con.key(kEnter);
    run_command(kKeySave);
    // Restored before the checks, so that the limit affects nothing but the save.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_TRUE(shown("Error while writing the file: File too large"));
    EXPECT_EQ(file_bytes(old), before);
    EXPECT_EQ(modified, 1);

    // A name that is a directory, and one in a directory that does not exist.
    for (const std::string& name : {dir, dir + "/missing/T.KTB"}) {
        // Set directly, so that F2 saves under this name without calling the requester.
        current_file_name = name;
        con.snapshot();
        con.key(kEnter);
        run_command(kKeySave);
        EXPECT_EQ(modified, 1);
        EXPECT_EQ(current_file_name, name);
    }
    EXPECT_TRUE(shown("Unable to open file for writing: Is a directory"));
    EXPECT_TRUE(shown("Unable to open file for writing: No such file or directory"));
    EXPECT_EQ(file_bytes(old), before);
    // OLD.KTB is the one entry expected; a temporary file from any of the three failed saves would
    // raise the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file left behind";
}

TEST_F(FileCommandsTest, FailedLoadKeepsTheTable) {
    tui::wait_key(tui::kKeyWaitInstall, nullptr);
    add_one_key();
    const std::string loaded = write_table("A.KTB");
    // Loading sets the current file name as well, giving the failures below both a table and a
    // name to preserve.
    ASSERT_TRUE(load_table_file(loaded, true));
    const std::vector<uint8_t> table = current_image();
    std::ofstream(dir + "/EMPTY.KTB").close();
    std::ofstream(dir + "/TEXT.KTB") << "TYPE BIR\nA01: \"x\"\n";
    struct Case {
        std::string name, message;
    };
    // Each case stops read_image at another step: the open, the read, the check for no bytes and
    // the comparison of the magic. "/." already contains a dot, so no extension is added and the
    // directory itself is opened; the failure then comes from read().
    const Case cases[] = {
        {dir + "/NONE", "Unable to open file for reading: No such file or directory"},
        {dir + "/.", "Error while reading a file: Is a directory"},
        {dir + "/EMPTY.KTB", "Error while reading a file: the file is empty"},
        {dir + "/TEXT.KTB", "Error while reading a file: not a key-table file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        con.snapshot();
        con.key(kEnter);
        EXPECT_FALSE(load_table_file(c.name, true));
        EXPECT_TRUE(shown(c.message));
        EXPECT_EQ(current_image(), table);
        EXPECT_EQ(current_file_name, loaded);
    }
    // Names are found whatever their case.
    EXPECT_TRUE(load_table_file(dir + "/a", false));
}

// Enter agrees to save, but the empty chooser answer makes save_table_file fail, so command_open
// returns before it asks for a file to load. That is why the first run records a single requester
// call. Esc counts as No and lets the load go on with the changes dropped.
TEST_F(FileCommandsTest, OpenAsksToSaveFirstAndStopsWhenThatFails) {
    tui::wait_key(tui::kKeyWaitInstall, nullptr);
    add_one_key();
    const std::string other = write_table("OTHER.KTB");
    clear_table();
    undo_note_saved();
    add_one_key();
    modified = 1;
    // Yes to saving, but the requester is left without a name: the changes stay.
    con.key(kEnter);
    run_command(kKeyOpen);
    EXPECT_EQ(chooser_calls, std::vector<std::string>{"Save file as ..."});
    EXPECT_EQ(modified, 1);
    // No to saving: the file is loaded.
    chooser_answer = other;
    con.key(kEsc);
    run_command(kKeyOpen);
    EXPECT_EQ(chooser_calls.back(), "Load file");
    EXPECT_EQ(current_image(), file_bytes(other));
    EXPECT_EQ(modified, 0);
    EXPECT_TRUE(menu_item_enabled(kCmdWriteKeytable));
}

// Declining to save does not stop the exit question and leaves the modified mark set. Each
// snapshot is queued ahead of its key, so the pictures show the two questions in order.
TEST_F(FileCommandsTest, LeavingAsksToSaveThenToExit) {
    tui::wait_key(tui::kKeyWaitInstall, nullptr);
    modified = 1;
    con.snapshot();
    con.key('n');  // do not save
    con.snapshot();
    con.key('n');  // do not exit
    EXPECT_FALSE(confirm_leave());
    ASSERT_EQ(con.snapshots().size(), 2u);
    EXPECT_NE(con.snapshots()[0].at(11).find("The current KTB table is modified and not saved."),
              std::string::npos);
    EXPECT_NE(con.snapshots()[1].at(11).find("Do you want to exit (Y/n) ?"), std::string::npos);
    EXPECT_TRUE(chooser_calls.empty());
    EXPECT_EQ(modified, 1);
    modified = 0;
    // One key suffices now: offer_save asks nothing when the table is unmodified.
    con.key('y');
    EXPECT_TRUE(confirm_leave());
}

// offer_save clears the mark itself once the file is written, so it stays cleared even though the
// user then decides not to exit.
TEST_F(FileCommandsTest, SavingFromTheLeavingQuestionClearsTheModifiedMark) {
    tui::wait_key(tui::kKeyWaitInstall, nullptr);
    modified = 1;
    chooser_answer = dir + "/W2.KTB";
    con.key('y');  // save
    con.key('n');  // do not exit
    EXPECT_FALSE(confirm_leave());
    EXPECT_TRUE(std::filesystem::exists(dir + "/W2.KTB"));
    EXPECT_EQ(modified, 0);
    con.key('y');  // nothing left to save: only the exit question
    EXPECT_TRUE(confirm_leave());
}

// No key is queued, as New must run without a question on an unmodified table. The name goes back
// to the pattern "*.KTB", so the new table is not tied to X.KTB.
TEST_F(FileCommandsTest, NewInstallsTheModelsDefaults) {
    tui::wait_key(tui::kKeyWaitInstall, nullptr);
    matrix_size = kModelHazel;
    current_file_name = dir + "/X.KTB";
    run_command(kCmdNew);
    EXPECT_EQ(current_file_name, "*.KTB");
    EXPECT_EQ(modified, 0);
    EXPECT_NE(key_assignments[0], nullptr);
    EXPECT_TRUE(menu_item_enabled(kCmdWriteKeytable));
}

TEST_F(FileCommandsTest, SaveConfigurationReportsWhereAndWhy) {
    tui::wait_key(tui::kKeyWaitInstall, nullptr);
    con.snapshot();
    command_save_configuration();  // the box closes by itself after 3 seconds
    EXPECT_TRUE(shown("Configuration saved as '" + dir + "/KTBEDIT.CFG'"));
    EXPECT_EQ(file_bytes(dir + "/KTBEDIT.CFG").size(), 16u);
    // Makes the configuration path a directory, so the write fails. The error box does not get the
    // 3-second wait of the success message, hence the Enter queued below.
    setenv("KTBCFG", dir.c_str(), 1);
    con.snapshot();
    con.key(kEnter);
    command_save_configuration();
    EXPECT_TRUE(shown("Save Configuration failed: Is a directory"));
}

}  // namespace
}  // namespace editor_test
