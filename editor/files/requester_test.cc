// The file requester: the list it builds, name completion and matching, and the dialog driven
// by keys and the mouse in a temporary current directory.
#include "editor/files/requester.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "editor/files/file_list.h"
#include "platform/files.h"
#include "testing/editor_fixture.h"
#include "tui/frame.h"
#include "tui/help.h"
#include "tui/help_scramble.h"

using namespace editor;

namespace editor_test {
namespace {

namespace fs = std::filesystem;

// The requester's frame is centred: 13 x 52 on 25 x 80 puts its top-left cell here.
constexpr int kTop = 7, kLeft = 15;
constexpr int kListRow = kTop + 3;     // screen row of the first entry in view
constexpr int kNameCol = kLeft + 4;    // screen column of the entries' names
constexpr int kBarCol = kLeft + 17;    // the scroll bar
constexpr int kFieldCol = kLeft + 14;  // the name line

class RequesterTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        char tmpl[] = "/tmp/ktb_requester_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        old_cwd_ = fs::current_path();
        fs::current_path(dir_);
        cwd_ = platform::current_directory();
        tui::wait_key(tui::kKeyWaitInstall, nullptr);
    }
    void TearDown() override {
        fs::current_path(old_cwd_);
        fs::remove_all(dir_);
        EditorTest::TearDown();
    }
    // A file of `size` bytes starting with `magic`.
    static void file(const std::string& name, size_t size = 312, std::string_view magic = "Halv") {
        const fs::path path(name);
        if (path.has_parent_path()) fs::create_directories(path.parent_path());
        std::string bytes(magic);
        bytes.resize(size, '\0');
        std::ofstream(name, std::ios::binary) << bytes;
    }
    // f00.ktb ... f19.ktb.
    static void twenty_files() {
        for (int i = 0; i < 20; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "f%02d.ktb", i);
            file(name);
        }
    }
    std::string run(const char* pattern = "*.ktb") {
        return file_requester(pattern, "Load file", "~Enter=LOAD");
    }
    void keys(std::initializer_list<uint16_t> words) {
        for (uint16_t w : words) con.key(w);
    }
    // The names in view in a snapshot, blanks cut.
    static std::vector<std::string> in_view(const std::vector<std::string>& screen) {
        std::vector<std::string> names;
        for (int row = kListRow; row < kListRow + 8; ++row) {
            std::string name = screen.at(row - 1).substr(kNameCol - 1, 12);
            name.erase(name.find_last_not_of(' ') + 1);
            if (!name.empty()) names.push_back(name);
        }
        return names;
    }
    // The file a result names, resolved as the editor opens it.
    static std::string found(const std::string& name) {
        return fs::weakly_canonical(platform::resolve_dos_name(name)).string();
    }
    std::string real(const std::string& rel) const {
        return fs::weakly_canonical(dir_ / rel).string();
    }

    fs::path dir_, old_cwd_;
    std::string cwd_;
};

using Names = std::vector<std::string>;

TEST_F(RequesterTest, ListsKeyTableImagesAndTextFilesThenDirectories) {
    file("good.ktb");
    file("min.KTB", 302);
    file("short.ktb", 301);
    file("nomagic.ktb", 400, "Hal_");
    file("image.bin");
    file("notes.TXT", 3, "abc");
    file("notes.doc", 400, "abc");
    file(".hidden.ktb");
    file("Sub/inner.ktb");
    fs::create_directory(".git");
    const struct {
        const char* directory;
        const char* pattern;
        Names expected;
    } cases[] = {
        {"", "*.ktb", {"../", "Sub/", "good.ktb", "min.KTB"}},
        {"", "*.KTB", {"../", "Sub/", "good.ktb", "min.KTB"}},
        {"", "*.*", {"../", "Sub/", "good.ktb", "image.bin", "min.KTB", "notes.TXT"}},
        {"", "NOTES.*", {"../", "Sub/", "notes.TXT"}},
        {"", "*.txt", {"../", "Sub/", "notes.TXT"}},
        {"", "?ood.ktb", {"../", "Sub/", "good.ktb"}},
        {"sub/", "*.ktb", {"../", "inner.ktb"}},
        {"none/", "*.ktb", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(build_file_list(c.directory, c.pattern), c.expected) << c.directory << c.pattern;
    }
}

TEST_F(RequesterTest, ListHoldsAHundredEntriesDirectoriesFirst) {
    Names expected{"../", "sub/"};
    for (int i = 149; i >= 0; --i) {
        char name[16];
        std::snprintf(name, sizeof name, "t%03d.ktb", i);
        file(name);
        if (i < 98) expected.insert(expected.begin() + 2, name);
    }
    fs::create_directory("sub");
    EXPECT_EQ(build_file_list("", "*.ktb"), expected);
}

TEST_F(RequesterTest, CompletesMatchesAndGoesUp) {
    fs::create_directory("Sub");
    // Names keep their case and characters; an added extension follows the name's letters.
    const struct {
        const char* typed;
        const char* completed;
    } completions[] = {
        {"demo", "demo.ktb"},
        {"DEMO    ", "DEMO.KTB"},
        {"c_mod.ktb", "c_mod.ktb"},
        {"Gr\xC3\xB6\xC3\x9F"
         "e.ktb",
         "Gr\xC3\xB6\xC3\x9F"
         "e.ktb"},
        {"\xC3\x84rger", "\xC3\x84rger.ktb"},
        {"2024", "2024.ktb"},
        {"", "*.ktb"},
        {".txt", "*.txt"},
        {"a.b.txt", "a.b.txt"},
        {"sub\\t*", "sub/t*.ktb"},
        {"sub", "sub/*.ktb"},  // an existing directory, any case
        {"..", "../*.ktb"},
        {"/x/my.dir/name", "/x/my.dir/name.ktb"},
    };
    for (const auto& c : completions) {
        EXPECT_EQ(complete_file_name(c.typed), c.completed) << c.typed;
    }

    const struct {
        const char* pattern;
        const char* name;
        bool match;
    } matches[] = {
        {"*.ktb", "A.KTB", true},     {"*.ktb", "a.ktbx", false},
        {"*.*", "README", true},      {"t?.ktb", "t1.ktb", true},
        {"t?.ktb", "t12.ktb", false}, {"*long*.ktb", "my_long_name.ktb", true},
        {"*.ktb", "x.txt", false},    {"a*", "abc", true},
        {"a*", "abc.ktb", false},
    };
    for (const auto& m : matches) EXPECT_EQ(dos_match(m.pattern, m.name), m.match) << m.pattern;

    const std::pair<const char*, const char*> extensions[] = {
        {"*.ktb", ".ktb"}, {"dir/*.KTB", ".ktb"}, {"*.txt", ".txt"}, {"*.KTS", ".KTS"},
        {"*.*", ".ktb"},   {"*", ".ktb"},         {"a.t?t", ".ktb"}, {"dir.x/name", ".ktb"}};
    for (const auto& [pattern, extension] : extensions) {
        EXPECT_EQ(default_extension(pattern), extension) << pattern;
    }
    EXPECT_EQ(complete_file_name("conv", ".txt"), "conv.txt");
    EXPECT_EQ(complete_file_name("CONV", ".txt"), "CONV.TXT");

    const std::pair<const char*, const char*> parents[] = {
        {"/a/b/", "/a/"}, {"/", "/"}, {"", "../"}, {"../", "../../"}, {"sub/", ""}};
    for (const auto& [dir, parent] : parents) EXPECT_EQ(parent_directory(dir), parent) << dir;
}

TEST_F(RequesterTest, TypedNameGetsTheDefaultExtension) {
    con.snapshot();
    type("demo");
    con.key(kEnter);
    EXPECT_EQ(run(), "demo.ktb");
    // The line started with the current directory in front of the pattern.
    const std::string line = cwd_ + "*.ktb";
    EXPECT_EQ(con.snapshots().at(0).at(kTop).substr(kFieldCol - 1, line.size()), line);
    EXPECT_EQ(tui::top_frame, 0);

    // Started on a pattern for text files, a typed name becomes a text file.
    type("conv");
    con.key(kEnter);
    EXPECT_EQ(file_requester("*.txt", "Save file as ...", "~Enter=SAVE"), std::string("conv.txt"));
}

TEST_F(RequesterTest, WildcardAndEnterListsAndMovesTheFocusToTheList) {
    file("a.ktb");
    file("b.ktb");
    file("c.txt", 5, "text");
    type("*");
    con.key(kEnter);
    con.snapshot();
    keys({kDown, kDown, kEnter});
    const std::string result = run();
    EXPECT_EQ(result, "b.ktb");
    EXPECT_EQ(found(result), real("b.ktb"));
    EXPECT_EQ(in_view(con.snapshots().at(0)), (Names{"../", "a.ktb", "b.ktb"}));
}

TEST_F(RequesterTest, EscReturnsThePatternInEitherFocus) {
    file("a.ktb");
    // Keys wait a little: one that comes with the release of the last script's click is dropped.
    const auto esc = [&] { con.key(kEsc, 0, 10'000); };
    const auto tab = [&] { con.key(kTab, 0, 10'000); };
    const auto close_box = [&] { con.click(kTop, kLeft + 2); };
    const auto cancel_label = [&] { con.click(kTop + 8, kLeft + 33); };
    const std::vector<std::vector<std::function<void()>>> scripts = {
        {esc},          {[&] { type("other"); }, esc},
        {tab, esc},     {tab, [&] { con.key(kDown); }, esc},
        {close_box},    {tab, close_box},
        {cancel_label}, {tab, cancel_label},
    };
    for (size_t i = 0; i < scripts.size(); ++i) {
        for (const auto& step : scripts[i]) step();
        EXPECT_EQ(run(" *.ktb  "), " *.ktb") << "script " << i;
        EXPECT_LE(con.pending(), 1u) << "script " << i;  // at most a click's release
    }
}

TEST_F(RequesterTest, ListKeysMoveTheSelection) {
    twenty_files();
    // 21 entries: "../", then f00 ... f19.
    const struct {
        std::vector<uint16_t> keys;
        const char* chosen;
    } cases[] = {
        {{kTab, kDown, kEnter}, "f00.ktb"},
        {{kTab, kUp, kDown, kEnter}, "f00.ktb"},
        {{kTab, kDown, kDown, kDown, kEnter}, "f02.ktb"},
        {{kTab, kPgDn, kEnter}, "f07.ktb"},
        {{kTab, kPgDn, kPgDn, kPgUp, kEnter}, "f07.ktb"},
        {{kTab, kEnd, kUp, kEnter}, "f18.ktb"},
        {{kTab, kEnd, kHome, kDown, kEnter}, "f00.ktb"},
        {{kTab, kDown, kDown, 0x1200 /* Alt-E */}, "f01.ktb"},
    };
    for (const auto& c : cases) {
        for (uint16_t k : c.keys) con.key(k);
        EXPECT_EQ(run(), cwd_ + c.chosen);
    }
}

TEST_F(RequesterTest, ScrollBarMovesTheView) {
    twenty_files();
    con.key(kTab);
    con.snapshot();
    con.click(kListRow + 7, kBarCol);  // the down arrow
    con.snapshot();
    con.key(kEnter);
    EXPECT_EQ(run(), cwd_ + "f00.ktb");  // the selection stays in view
    const auto& before = con.snapshots().at(0);
    EXPECT_EQ(in_view(before).front(), "../");
    EXPECT_EQ(before.at(kListRow - 1)[kBarCol - 1], '\x18');
    EXPECT_EQ(before.at(kListRow + 6)[kBarCol - 1], '\x19');
    EXPECT_EQ(in_view(con.snapshots().at(1)).front(), "f00.ktb");
}

TEST_F(RequesterTest, EntersADirectoryAndGoesBackUp) {
    file("a.ktb");
    file("Sub/inner.ktb");
    // In the current directory: ../, Sub/, a.ktb.
    keys({kTab, kDown, kEnter});
    con.snapshot();
    keys({kDown, kEnter});
    const std::string inner = run();
    EXPECT_EQ(inner, cwd_ + "Sub/inner.ktb");
    EXPECT_EQ(found(inner), real("Sub/inner.ktb"));
    const auto& screen = con.snapshots().at(0);
    EXPECT_EQ(in_view(screen), (Names{"../", "inner.ktb"}));
    const std::string line = cwd_ + "Sub/*.ktb";
    EXPECT_EQ(screen.at(kTop).substr(kFieldCol - 1, line.size()), line);

    keys({kTab, kDown, kEnter, kEnter, kDown, kDown, kEnter});  // into Sub/, up, a.ktb
    EXPECT_EQ(run(), cwd_ + "a.ktb");
}

TEST_F(RequesterTest, DoubleClickChoosesAFile) {
    file("a.ktb");
    file("b.ktb");
    // From the name line: the first click on the list selects, the second chooses.
    con.click(kListRow + 2, kNameCol);
    con.click(kListRow + 2, kNameCol, 100'000);
    EXPECT_EQ(run(), cwd_ + "b.ktb");

    // Clicks too far apart only select. (A key that comes with a release is dropped.)
    con.key(kTab, 0, 10'000);
    con.click(kListRow + 1, kNameCol);
    con.click(kListRow + 1, kNameCol, 300'000);
    con.key(kEsc, 0, 10'000);
    EXPECT_EQ(run(), "*.ktb");
    EXPECT_EQ(con.pending(), 0u);
}

TEST_F(RequesterTest, LongNameIsListedCutAndChosenWhole) {
    file("a_very_long_key_table_name.ktb");
    file("a_very_long_directory_name/x.ktb");
    con.key(kTab);
    con.key(kEnd);  // the file comes after ../ and the directory
    con.snapshot();
    con.key(kEnter);
    const std::string result = run();
    EXPECT_EQ(result, cwd_ + "a_very_long_key_table_name.ktb");
    EXPECT_EQ(found(result), real("a_very_long_key_table_name.ktb"));
    const auto& screen = con.snapshots().at(0);
    EXPECT_EQ(in_view(screen), (Names{"../", "a_very_lon\x10/", "a_very_long\x10"}));
    // The whole name of the selected entry stands beside the list.
    EXPECT_NE(screen.at(kTop + 9).find("a_very_long_key_table_name.ktb"), std::string::npos);
}

TEST_F(RequesterTest, ChosenNameFindsTheSameFileWhenCasesDiffer) {
    file("A.KTB");
    file("a.ktb");
    keys({kTab, kDown, kDown, kEnter});  // ../, A.KTB, a.ktb
    const std::string lower = run();
    EXPECT_EQ(lower, cwd_ + "a.ktb");  // upper case would name the other file
    EXPECT_EQ(found(lower), real("a.ktb"));
    type("a.ktb");
    con.key(kEnter);
    EXPECT_EQ(run(), "a.ktb");
}

TEST_F(RequesterTest, NamesAreTheSystemsBytesShownAndTypedInTheLocale) {
    file("M\xC3\xBCller.ktb");  // "Müller" in UTF-8
    con.key(kTab);
    con.key(kEnd);
    con.snapshot();
    con.key(kEnter);
    const std::string chosen = run();
    EXPECT_EQ(found(chosen), real("M\xC3\xBCller.ktb"));
    EXPECT_EQ(in_view(con.snapshots().at(0)), (Names{"../", "M\x81ller.ktb"}));  // 81h: "ü"
    // What is typed on the screen (code page 437) comes back in UTF-8.
    type("k\x84se");  // "käse"
    con.key(kEnter);
    EXPECT_EQ(run(), "k\xC3\xA4se.ktb");  // as typed
    // A line left as it stands keeps bytes the screen cannot show.
    con.key(kEnter);
    EXPECT_EQ(run("a\xE2\x82\xAC.ktb"), cwd_ + "a\xE2\x82\xAC.ktb");  // "a€.ktb"
}

// The line takes any character the file system takes, also those code page 437 lacks: they
// show as "?" and come back as typed, and editing around them keeps them.
TEST_F(RequesterTest, TheLineTakesCharactersTheCodePageLacks) {
    con.uncoded(U'\u20AC');  // €
    type("uro2 ");
    con.uncoded(U'\u65E5');  // 日
    con.uncoded(U'\u672C');  // 本
    type(".ktb");
    con.snapshot();
    con.key(kEnter);
    const int bells = con.bells();
    EXPECT_EQ(run(), "\xE2\x82\xACuro2 \xE6\x97\xA5\xE6\x9C\xAC.ktb");
    EXPECT_EQ(con.bells(), bells);
    EXPECT_EQ(con.snapshots().at(0).at(kTop).substr(kFieldCol - 1, 13), "?uro2 ??.ktb ");

    keys({0x7400, kBackspace, kBackspace, kBackspace, kBackspace});  // to the end, ".ktb" off
    type("x");
    con.key(kEnter);
    EXPECT_EQ(run("a\xE2\x82\xAC.ktb"), cwd_ + "a\xE2\x82\xACx.ktb");  // "a€x.ktb"
}

TEST_F(RequesterTest, F1ShowsTheRequestersHelpAndTheCallersComesBack) {
    {
        std::ofstream out("help.hlp", std::ios::binary);
        tui::HelpScrambler scrambler;
        for (char c : std::string("###1110\nHow the requester works\n###1100\nOpen\n")) {
            out.put(static_cast<char>(scrambler.apply(static_cast<uint8_t>(c))));
        }
    }
    tui::read_help_file("help.hlp");
    tui::help_reference = tui::get_help_text(1100);
    con.key(kF1);
    con.snapshot();
    keys({kEsc, kEsc});
    EXPECT_EQ(run(), "*.ktb");
    bool shown = false;
    for (const std::string& row : con.snapshots().at(0)) {
        shown = shown || row.find("How the requester works") != std::string::npos;
    }
    EXPECT_TRUE(shown);
    EXPECT_STREQ(tui::help_reference, "Open\n");
}

}  // namespace
}  // namespace editor_test
