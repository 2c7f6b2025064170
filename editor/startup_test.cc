// Start-up: configuration file, command line, usage text, the first screen and leaving.
#include "editor/startup.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/models.h"
#include "core/settings.h"
#include "editor/command_line.h"
#include "editor/settings/config_file.h"
#include "kblink/learn.h"
#include "platform/files.h"
#include "testing/editor_spine.h"
#include "tui/console_bios.h"
#include "tui/frame.h"

using namespace core;

using namespace kblink;

using namespace editor;

namespace editor_test {
namespace {

using StartupTest = SpineTest;

// Exercises start-up at two levels. Some tests call a single step, such as apply_configuration,
// process_command_line or help_file_path, and compare the globals or the path that come out.
// Others run the whole of run_ktbedit against the scripted console con. The settings are globals,
// so they are reset between inputs that are compared with the start values. A full run returns
// only after the command loop has ended, so its keys and snapshots are queued beforehand and the
// pictures are examined afterwards.
std::string config(std::string_view tail) {
    return std::string("Halv") + std::string(tail);
}

TEST_F(StartupTest, ConfigurationFileForms) {
    struct Case {
        std::string bytes;
        bool applied;
        uint8_t language, expert, model;
        char level;
    };
    // The explicit lengths keep the zero bytes, at which a plain literal would end. The literals
    // are split after \x07 and \x0C because a hex escape would swallow the digit that follows. The
    // full form is 4 + 12 = 16 bytes, the short one 4 + 4 = 8.
    const Case cases[] = {
        // The full form sets the model and the Defaults menu too.
        {config(std::string("\x03\x00\x01\x02\x07"
                            "3X X X ",
                            12)),
         true, 3, 1, 7, '3'},
        // The 8-byte form stops after the input mode.
        {config(std::string("\x02\x01\x01\x01", 4)), true, 2, 1, 1, '1'},
        {config(std::string("\x02\x01\x01", 3)), false, 0, 0, 1, '1'},      // too short
        {std::string("Halx\x02\x01\x01\x01", 8), false, 0, 0, 1, '1'},      // no magic
        {config(std::string("\x09\x00\x00\x00", 4)), false, 0, 0, 1, '1'},  // no such language
        {config(std::string("\x00\x00\x00\x00\x0C"
                            "1XXXXXX",
                            12)),
         false, 0, 0, 1, '1'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        // Rejected inputs must leave the start values alone: language 0, expert mode 0, model 1,
        // level '1'. Without the reset they would show what the accepted cases before them had
        // set.
        reset_settings();
        EXPECT_EQ(apply_configuration(c.bytes), c.applied);
        EXPECT_EQ(language, c.language);
        EXPECT_EQ(expert_mode, c.expert);
        EXPECT_EQ(matrix_size, c.model);
        EXPECT_EQ(defaults_info[0], c.level);
    }
}

TEST_F(StartupTest, ConfigurationSavedAtomicallyAndReadBack) {
    // Language, model and level differ from their start values (0, 1 and '1'), so finding them
    // again after the reset proves that they came from the file.
    language = 4;
    shift_lock = 1;
    input_mode = 1;
    matrix_size = 9;
    defaults_info = {'5', ' ', 'X', 'X', ' ', 'X', ' '};
    const std::string path = configuration_save_path();
    EXPECT_EQ(path, dir + "/KTBEDIT.CFG");
    ASSERT_EQ(write_configuration(path), 0);
    // 4 bytes "Halv", 5 single-byte settings and the 7 characters of defaults_info make 16.
    EXPECT_EQ(file_bytes(path).size(), 16u);
    reset_settings();
    ASSERT_TRUE(read_configuration());
    EXPECT_EQ(language, 4);
    EXPECT_EQ(shift_lock, 1);
    EXPECT_EQ(input_mode, 1);
    EXPECT_EQ(matrix_size, 9);
    EXPECT_EQ(defaults_info[0], '5');
    EXPECT_EQ(defaults_info[2], 'X');
    // A directory in the way: nothing written, the reason comes back.
    EXPECT_NE(write_configuration(dir), 0);
}

TEST_F(StartupTest, CommandLineOptions) {
    struct Case {
        std::vector<std::string> words;
        uint8_t language, shift_lock;
        uint16_t model;
    };
    // Options take effect from left to right: in {"/gr", "/us"} the later language wins and
    // shift_lock ends at 0, though /GR alone sets it to 1. A dash introduces an option as well as
    // a slash does.
    const Case cases[] = {
        {{"/GR"}, 1, 1, 1},
        {{"/gr", "/us"}, 0, 0, 1},
        {{"-FR", "/x"}, 2, 1, 1},
        {{"/P"}, 0, 0, kModelCedar},
        {{"/J", "/unknown"}, 0, 0, kModelDogwood},
        {{"/C"}, 0, 0, 5},
        {{"/M", "/I"}, 0, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        reset_settings();
        // -1 means that start-up goes on; run_ktbedit returns a result of 0 or more as the exit
        // code.
        EXPECT_EQ(process_command_line(c.words), -1);
        EXPECT_EQ(language, c.language);
        EXPECT_EQ(shift_lock, c.shift_lock);
        EXPECT_EQ(matrix_size, c.model);
    }
    reset_settings();
    EXPECT_EQ(process_command_line({"/E", "/a", "/W", "/K", "/!", "/COM2:9600,E,7,1"}), -1);
    EXPECT_EQ(expert_mode, 1);
    EXPECT_EQ(input_mode, 2);
    EXPECT_EQ(msdos_mode, 0);
    EXPECT_EQ(tui::no_mf_bios, 1);
    EXPECT_EQ(display_mem_info, 1);
    // The string keeps everything after the slash, while use_interface receives the parsed parts:
    // 2 from "COM2" and the letter 'E' as parity.
    EXPECT_EQ(com_parameter_string, "COM2:9600,E,7,1");
    EXPECT_EQ(use_interface.interface, 2);
    EXPECT_EQ(use_interface.parity, 'E');
    // This global is put back by hand so that the option does not carry over to tests run later in
    // the same process.
    tui::no_mf_bios = 0;
}

TEST_F(StartupTest, FileAndModelOptionsApplyInOrder) {
    // The table is saved with model 0, which differs from the start value 1, so a 0 after loading
    // can only come from the file.
    matrix_size = 0;
    const std::string path = write_table("TABLE.KTB");
    const std::string stem = path.substr(0, path.size() - 4);  // ".KTB" is added
    reset_settings();
    ASSERT_EQ(process_command_line({"/P", stem}), -1);
    EXPECT_EQ(matrix_size, 0) << "the file's model wins over an earlier /P";
    EXPECT_EQ(current_file_name, path);
    EXPECT_TRUE(menu_item_enabled(kCmdWriteKeytable));
    reset_settings();
    ASSERT_EQ(process_command_line({stem, "/P"}), -1);
    EXPECT_EQ(matrix_size, kModelCedar);
}

// Options the editor does not know are ignored, each with a warning; the known ones apply.
TEST_F(StartupTest, IgnoredOptionsWarn) {
    reset_settings();
    testing::internal::CaptureStderr();
    EXPECT_EQ(process_command_line({"/Q", "/E", "-zz"}), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("option '/Q' ignored\n"), std::string::npos) << err;
    EXPECT_NE(err.find("option '-zz' ignored\n"), std::string::npos) << err;
    // Exactly two line ends: each unknown option gets one line and the accepted /E adds none.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_EQ(expert_mode, 1);
}

// Loading a file at start-up removes what a killed save of it left behind.
TEST_F(StartupTest, StartUpOnAFileRemovesTemporariesOfKilledSaves) {
    const std::string path = write_table("TABLE.KTB");
    // The child only supplies a process number whose owner has ended. It leaves with _exit, which
    // skips the exit handlers and the flushing of output buffers copied from the test process.
    const pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) _exit(0);
    // Until it is waited for, an ended child still occupies its process number and would count as
    // existing.
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string stale = platform::temporary_name(path, gone, 0);
    // The unnamed stream is destroyed at the end of this statement, so the text is written and the
    // file closed before the table is loaded.
    std::ofstream(stale) << "half a table";
    ASSERT_EQ(process_command_line({path}), -1);
    EXPECT_EQ(access(stale.c_str(), F_OK), -1);
}

TEST_F(StartupTest, UsageAndLoadErrorsEndBeforeTheScreenOpens) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"KTBEDIT", "/E", "/?"}, "Syntax:  KTBEDIT [/nn]"},
        {{"KTBEDIT", "--bogus", "missing"}, "unknown option '--bogus'\nSyntax:"},
        {{"KTBEDIT", "-h", "missing"}, "Syntax:"},
        // An absolute path is a file name, not an option.
        {{"KTBEDIT", "/nonexistent/table.ktb"}, "Unable to open file for reading"},
        {{"KTBEDIT", dir + "/."}, "Error while reading a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        bool opened = false;
        testing::internal::CaptureStderr();
        // run_ktbedit returns the code of process_command_line before it reaches open_screen, so
        // the callback must not run and the console must stay blank.
        EXPECT_EQ(run_ktbedit(c.args, [&] { opened = true; }), 1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
        EXPECT_FALSE(opened);
        EXPECT_EQ(con.text(1), std::string(80, ' '));
        // Only this case prints the usage text with no error line in front, so its 9 lines can be
        // counted exactly.
        if (c.error == "Syntax:  KTBEDIT [/nn]") {
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 9);
        }
    }
}

TEST_F(StartupTest, MainScreenThenLeavingWithAltX) {
    write_table("T.KTB");
    // The queue order fixes the pictures: snapshot 0 is the main screen once the box has closed,
    // snapshot 1 the question raised by Alt-X, which 'y' then answers.
    con.key(kEsc);  // closes the information box
    con.snapshot();
    con.key(kAltX);
    con.snapshot();
    con.key('y');
    bool opened = false;
    EXPECT_EQ(run_ktbedit({"/usr/bin/KTBEDIT", dir + "/T"}, [&] { opened = true; }), 0);
    EXPECT_TRUE(opened);
    const auto& main = con.snapshots().at(0);
    EXPECT_NE(main.at(0).find("File  Edit  Defaults  Configuration  List  Utilities  Help"),
              std::string::npos);
    EXPECT_EQ(main.at(24).substr(0, 66),
              " F1 Help  F2 Save  F3 Open  F4 Edit  F5 List | File: T.KTB       |");
    // A cell in the middle shows the 0xB1 pattern with which open_main_screen fills the frame, so
    // nothing of the information box is left there.
    EXPECT_EQ(main.at(12)[40], '\xB1');
    EXPECT_NE(con.snapshots().at(1).at(11).find("Do you want to exit (Y/n) ?"), std::string::npos);
    // run_ktbedit closes frames until top_frame is 0; a frame left open would carry over into the
    // next run.
    EXPECT_EQ(tui::top_frame, 0);
}

TEST_F(StartupTest, InformationBoxClosesByItselfAfterASecond) {
    con.snapshot();
    // run_ktbedit sets key_wait_seconds to 1 around the box and back to 0 afterwards. This key
    // arrives later than that, so the box has to close without one.
    con.key(kAltX, 0, 1'500'000);  // after the box is gone
    con.key('y');
    // A null callback becomes an empty std::function, which run_ktbedit tests before calling.
    EXPECT_EQ(run_ktbedit({"KTBEDIT"}, nullptr), 0);
    const auto& info = con.snapshots().at(0);
    EXPECT_NE(info.at(7).find("Halv Programmer KTB"), std::string::npos);
    EXPECT_NE(info.at(8).find("Version 4.1.09"), std::string::npos);
    EXPECT_NE(info.at(11).find("Firmware: ????"), std::string::npos);
}

TEST_F(StartupTest, HelpFileFoundByEnvironmentLanguageThenDefaultName) {
    program_path = dir + "/KTBEDIT";
    EXPECT_EQ(help_file_path(), dir + "/KTBEDIT.HLP");  // nothing there: the default name
    // An empty file is enough, because help_file_path checks only that the name can be read.
    std::ofstream(dir + "/KTBEDIT.HLP").close();
    EXPECT_EQ(help_file_path(), dir + "/KTBEDIT.HLP");
    std::ofstream(dir + "/ktbedit.hgr").close();
    language = 1;
    EXPECT_EQ(help_file_path(), dir + "/ktbedit.hgr");  // found whatever its case
    language = 0;
    EXPECT_EQ(help_file_path(), dir + "/KTBEDIT.HLP");
    // The variable is returned as it stands, without a check that the file exists, and comes
    // before the files beside the program.
    setenv("KTBHELP", "/somewhere/help.hlp", 1);
    EXPECT_EQ(help_file_path(), "/somewhere/help.hlp");
    // The environment belongs to the whole process, so a value left set would decide every later
    // search.
    unsetenv("KTBHELP");
}

TEST_F(StartupTest, HelpFileFoundInTheDataDirectoryOfTheProgramsTree) {
    // An installed tree moved anywhere: X/bin/KTBEDIT finds X/share/ktb/KTBEDIT.HLP, and a
    // language's file there before the default name; a file beside the program comes first.
    std::filesystem::create_directories(dir + "/bin");
    std::filesystem::create_directories(dir + "/share/ktb");
    // The expected paths keep "bin/.." because the name is joined, not simplified. The bin
    // directory must therefore exist for the lookup to pass through it.
    program_path = dir + "/bin/KTBEDIT";
    std::ofstream(dir + "/share/ktb/KTBEDIT.HLP").close();
    EXPECT_EQ(help_file_path(), dir + "/bin/../share/ktb/KTBEDIT.HLP");
    std::ofstream(dir + "/share/ktb/KTBEDIT.HGR").close();
    language = 1;
    EXPECT_EQ(help_file_path(), dir + "/bin/../share/ktb/KTBEDIT.HGR");
    language = 0;
    std::ofstream(dir + "/bin/KTBEDIT.HLP").close();
    // The search finishes one directory before the next, so even with language 1 this default name
    // would win over KTBEDIT.HGR in share/ktb.
    EXPECT_EQ(help_file_path(), dir + "/bin/KTBEDIT.HLP");
}

TEST_F(StartupTest, HeapLineWithOptionBang) {
    con.key(kEsc);
    con.snapshot();
    con.key(kAltX);
    con.key('y');
    EXPECT_EQ(run_ktbedit({"KTBEDIT", "/!"}, nullptr), 0);
    const std::string row = con.snapshots().at(0).at(22);
    EXPECT_NE(row.find(" bytes free "), std::string::npos) << row;
    // The 13 characters from column 39 include the blanks on both sides, which pins the position
    // of the message as well as its text.
    EXPECT_EQ(row.substr(39, 13), " Heap is OK. ");
}

}  // namespace
}  // namespace editor_test
