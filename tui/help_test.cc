// Tests of the help file, its lookups, the help viewer and the help index.
#include "tui/help.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "testing/tui_fixture.h"
#include "tui/help_scramble.h"
#include "tui/keys.h"

namespace tui {

// Checks help reading, lookups, the viewer and the index against a scripted console. The fixture
// writes a scrambled temporary file and reads it into the shared help store. A test that opens a
// screen queues its keys, clicks and snapshots first, because the show call returns only once the
// queued Esc arrives, and afterwards compares the recorded screens with fixed cells. Each opened
// screen, nested ones included, needs its own Esc in the queue.
std::vector<std::string> help_display_lines(const char* text);

namespace {

class HelpTest : public TuiTest {
  protected:
    void SetUp() override {
        TuiTest::SetUp();
        parameter &= ~kParShadow;
        // In its waiting modes `wait_key` calls `fatal_error(111)` unless this install step has
        // run, so it has to come before a test opens the viewer or the index.
        wait_key(kKeyWaitInstall, nullptr);
        char name[] = "/tmp/ktbhelpXXXXXX";
        // `mkstemp` fills in the X's and creates the file. Only the name is kept, since `load`
        // opens the path itself.
        const int fd = mkstemp(name);
        close(fd);
        path_ = name;
    }
    void TearDown() override {
        std::remove(path_.c_str());
        TuiTest::TearDown();
    }
    // Writes `plain` scrambled, as the help-file tool does, and reads it.
    void load(const std::string& plain) {
        std::ofstream out(path_, std::ios::binary);
        // The key stream depends on the byte's position in the file, so each file needs a new
        // scrambler that starts at the seed.
        HelpScrambler s;
        for (char c : plain) out.put(static_cast<char>(s.apply(static_cast<uint8_t>(c))));
        // Closing flushes the buffered bytes; the reader opens the same path on the next line.
        out.close();
        read_help_file(path_.c_str());
    }
    // The screen rows 2-11 of the help frame (centred: rows 8-17, columns 12-69).
    std::vector<std::string> page(size_t snapshot) {
        std::vector<std::string> rows;
        for (int r = 8; r <= 17; ++r) {
            // Snapshot rows and columns count from 0, so screen row 8 is index 7 and column 12 is
            // offset 11. `at` throws when the snapshot was not taken.
            rows.push_back(con.snapshots().at(snapshot)[r - 1].substr(11, 58));
        }
        return rows;
    }
    static std::string trim(std::string s) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    std::string path_;
};

TEST_F(HelpTest, EntriesIndexTextsAndFallbacks) {
    // Covers text before the first entry, both line endings, an entry without index text, a
    // repeated number and a number followed by letters. The first 1500 must win over the second,
    // and `77abc` must count as 77 with the index text after the colon.
    load(
        "ignored line\n###1500:Keys\r\nkey text\r\n###1200:Files\nfile text\n"
        "###1300\nno index\n###1500:Twice\nsecond\n###77abc:x\n");
    EXPECT_STREQ(get_help_text(1500), "key text\n");
    EXPECT_STREQ(get_help_index_text(1500), "Keys");
    EXPECT_STREQ(get_help_index_text(1200), "Files");
    EXPECT_EQ(get_help_index_text(1300), nullptr);
    EXPECT_STREQ(get_help_text(1300), "no index\n");
    EXPECT_STREQ(get_help_text(77), "");
    EXPECT_STREQ(get_help_index_text(77), "x");
    EXPECT_STREQ(get_help_text(4), "No help available.");
    // Unlike 4, a missing 6200 gives null instead of the fallback text; `show_help_overview`
    // relies on this to turn to 1000.
    EXPECT_EQ(get_help_text(6200), nullptr);
}

TEST_F(HelpTest, MissingFileAndLongLines) {
    read_help_file("/nonexistent/help.file");
    EXPECT_STREQ(get_help_text(1000), "No help available.");
    const std::string long_line(1500, 'a');
    load("###5\n" + long_line + "\nend\n");
    EXPECT_EQ(std::string(get_help_text(5)), long_line + "\nend\n");
}

TEST_F(HelpTest, FileNameIsFoundWhateverItsCase) {
    char dir[] = "/tmp/ktbhelpdirXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string lower = std::string(dir) + "/ktbedit.hlp";
    load("###1000:Overview\nfound\n");
    // The store is emptied so that the text found below can only come from the second read, which
    // asks for the upper-case name of a lower-case file.
    clear_help();
    ASSERT_EQ(std::rename(path_.c_str(), lower.c_str()), 0);
    read_help_file((std::string(dir) + "/KTBEDIT.HLP").c_str());
    EXPECT_STREQ(get_help_text(1000), "found\n");
    std::remove(lower.c_str());
    rmdir(dir);
}

TEST_F(HelpTest, OverviewPrefers6200Then1000ThenNothing) {
    // Key words hold the scan code in the high byte and the character in the low byte; 0x011B is
    // Esc.
    con.key(0x011B);
    show_help_overview();
    EXPECT_STREQ(help_reference, "No help available.");
    load("###1000\nold overview\n");
    con.key(0x011B);
    show_help_overview();
    EXPECT_STREQ(help_reference, "old overview\n");
    load("###6200\nnew overview\n");
    con.snapshot();
    con.key(0x011B);
    show_help_overview();
    EXPECT_STREQ(help_reference, "new overview\n");
    EXPECT_EQ(trim(page(0)[0]), "new overview");
    // The page starts at screen row 8, which is frame row 2, so the title in the top border is on
    // screen row 7, index 6.
    EXPECT_NE(con.snapshots()[0][6].find(" Help "), std::string::npos);
    EXPECT_EQ(top_frame, 0);
}

TEST_F(HelpTest, LongTextScrollsWithAScrollBar) {
    std::string text;
    for (int i = 1; i <= 25; ++i) text += "line " + std::to_string(i) + "\n";
    // `help_reference` only points into `text`, so the string must outlive the call of
    // `show_help`.
    help_reference = text.c_str();
    con.snapshot();
    con.key(0x76E0, platform::kCtrl);  // Ctrl-PgDn
    con.snapshot();
    con.key(0x84E0, platform::kCtrl);  // Ctrl-PgUp
    con.key(0x51E0);                   // PgDn
    con.snapshot();
    con.key(0x011B);
    show_help();
    EXPECT_EQ(trim(page(0)[0]), "line 1");
    EXPECT_EQ(trim(page(1)[0]), "line 16");
    EXPECT_EQ(trim(page(1)[9]), "line 25");
    EXPECT_EQ(trim(page(2)[0]), "line 11");
    // The bar at column 60 of the frame: arrows, thumb at the end after Ctrl-PgDn.
    EXPECT_EQ(con.snapshots()[1][7][69], '\x18');
    EXPECT_EQ(con.snapshots()[1][16][69], '\x19');
    EXPECT_EQ(con.snapshots()[1][15][69], '\xFE');
    EXPECT_EQ(con.snapshots()[0][8][69], '\xFE');
}

TEST_F(HelpTest, LineFullOfTildesIsShownWithoutAFatalError) {
    // After padding, the line has 170 + 3 + 55 = 228 bytes, so `fit_line` must drop 67 tildes to
    // reach its limit of 161.
    const std::string text = std::string(170, '~') + "abc\n";
    help_reference = text.c_str();
    con.snapshot();
    con.key(0x011B);
    show_help();
    EXPECT_EQ(trim(page(0)[0]), "abc");
}

TEST_F(HelpTest, DisplayLinesBreakAfterBreakCharactersOr57) {
    const std::string solid(70, 'x');
    auto lines = help_display_lines(solid.c_str());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(57, 'x'));
    EXPECT_EQ(lines[1], std::string(13, 'x'));
    // The 57th character is the first `c`. The next one no longer fits, and the line is cut after
    // the comma, at 56 characters.
    const std::string words = std::string(50, 'a') + " bbbb,cccc dddd";
    lines = help_display_lines(words.c_str());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(50, 'a') + " bbbb,");
    EXPECT_EQ(lines[1], "cccc dddd");
    // The tilde does not count towards the width, so all 57 letters stay on one line. The empty
    // line must survive, and so must the last line, which has no line feed.
    lines = help_display_lines(("~" + std::string(57, 'y') + "\n\nz").c_str());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "");
}

TEST_F(HelpTest, IndexSortsByTextAndF1ShowsItsOwnHelp) {
    // Only numbers from 1000 to 7999 that have an index text are listed, so 800, 1300 and 6100
    // must stay out.
    load(
        "###1500:Keys\nkey text\n###1200:Files\nfile text\n###1300\nhidden\n"
        "###6100\nindex help\n###800:Too low\nx\n");
    con.snapshot();
    con.key(0x3B00);  // F1: the index's own help
    con.snapshot();
    con.key(0x011B);
    con.key(0x50E0);  // Down to Keys, Enter shows it
    con.key(0x1C0D);
    con.snapshot();
    // The first Esc closes the entry, the second the index.
    con.key(0x011B);
    con.key(0x011B);
    show_help_index();
    EXPECT_EQ(trim(page(0)[0]), "Files");
    EXPECT_EQ(trim(page(0)[1]), "Keys");
    EXPECT_EQ(trim(page(0)[2]), "");
    EXPECT_EQ(trim(page(1)[0]), "index help");
    EXPECT_EQ(trim(page(2)[0]), "key text");
    EXPECT_EQ(top_frame, 0);
    EXPECT_EQ(help_reference, nullptr);
}

TEST_F(HelpTest, IndexScrollBarClickOpensNoEntry) {
    std::string file;
    for (int i = 0; i < 12; ++i) {
        file += "###" + std::to_string(1000 + i) + ":Topic " + static_cast<char>('A' + i) + "\n";
    }
    load(file);
    // Row 8 is also the row of the first topic, so only the column keeps this click from opening
    // Topic A.
    con.click(8, 70);  // the up arrow, already at the first position
    con.snapshot();
    con.key(0x011B);
    show_help_index();
    ASSERT_EQ(con.snapshots().size(), 1u);
    EXPECT_NE(con.snapshots()[0][6].find(" Help Index "), std::string::npos);
    EXPECT_EQ(trim(page(0)[0]), "Topic A");
    EXPECT_EQ(top_frame, 0);
}

}  // namespace
}  // namespace tui

namespace tui {
namespace {

TEST_F(HelpTest, RandomFilesReadWithoutHarm) {
    // The fixed seed makes every run read the same files, so a failure can be repeated.
    uint32_t seed = 99;
    for (int round = 0; round < 200; ++round) {
        clear_help();
        std::ofstream out(path_, std::ios::binary);
        const int n = static_cast<int>(seed % 3000);
        for (int i = 0; i < n; ++i) {
            seed = seed * 1664525u + 1013904223u;
            out.put(static_cast<char>(seed >> 24));
        }
        out.close();
        read_help_file(path_.c_str());
        for (int k : {0, 1000, 6200, 65535}) get_help_text(k);
    }
    SUCCEED();
}

}  // namespace
}  // namespace tui

namespace tui {
namespace {

// The help file the build writes holds the texts the library itself asks for.
TEST_F(HelpTest, BuiltHelpFileHasTheLibrarysTexts) {
    const char* bin = std::getenv("KTB_BIN");
    if (!bin) GTEST_SKIP() << "KTB_BIN not set";
    read_help_file((std::string(bin) + "/KTBEDIT.HLP").c_str());
    // An assertion that stops the test, because the next line builds a string from this pointer.
    ASSERT_NE(get_help_text(6200), nullptr);
    EXPECT_NE(std::string(get_help_text(6200)).find("Overview"), std::string::npos);
    for (int n : {1000, 6100, 2001, 2002, 2003}) {
        EXPECT_STRNE(get_help_text(n), "No help available.") << n;
    }
    EXPECT_NE(std::string(get_help_text(2002)).find("hexadecimal"), std::string::npos);
    EXPECT_STREQ(get_help_index_text(1000), "Overview");
    // 6200 lies within the range the index searches; having no index text keeps it off the list.
    EXPECT_EQ(get_help_index_text(6200), nullptr);
    for (const char* p = get_help_text(6200); *p; ++p) EXPECT_NE(*p, '\r');
}

}  // namespace
}  // namespace tui
