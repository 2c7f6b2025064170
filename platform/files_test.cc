/*
 * Tests name resolution, directory listing, kind queries and whole-file reads against real files.
 * Each test gets its own fresh directory under /tmp, fills it through the fixture's helpers and
 * then asks for the same files in another case or with backslashes. Expected paths are built from
 * the true spelling, so a comparison fails if a single component keeps the wrong case. The
 * directory goes away again after each test.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A writable array, because mkdtemp puts the final name in place of the X's. The directory
        // gets mode 0700, so the rule for sticky directories does not affect matches inside it.
        char tmpl[] = "/tmp/ktb_files_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    // remove_all deletes symbolic links themselves, not what they point to.
    void TearDown() override { fs::remove_all(dir_); }
    // `rel` must not start with "/": the path operator would then drop dir_. A backslash in it is
    // passed on as an ordinary character.
    std::string path(const std::string& rel) const { return (dir_ / rel).string(); }
    void make(const std::string& rel, const std::string& text) {
        fs::create_directories(fs::path(path(rel)).parent_path());
        // The temporary stream is closed at the end of the statement, so the text is in the file
        // before the test goes on.
        std::ofstream(path(rel)) << text;
    }
    static std::string slurp(const std::string& p) {
        std::ifstream in(p);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

    fs::path dir_;
};

TEST_F(FilesTest, ResolvesEachComponentIgnoringCase) {
    make("Sub/Inner/table.ktb", "x");
    make("exact.KTB", "y");
    EXPECT_EQ(platform::resolve_dos_name(path("SUB/INNER/TABLE.KTB")), path("Sub/Inner/table.ktb"));
    EXPECT_EQ(platform::resolve_dos_name(dir_.string() + "\\sub\\inner\\Table.ktb"),
              path("Sub/Inner/table.ktb"));
    EXPECT_EQ(platform::resolve_dos_name(path("exact.KTB")), path("exact.KTB"));
    EXPECT_EQ(platform::resolve_dos_name(path("EXACT.ktb")), path("exact.KTB"));
    // A missing name keeps the form the program gave it, below the resolved directories.
    EXPECT_EQ(platform::resolve_dos_name(path("SUB/NEW.KTB")), path("Sub/NEW.KTB"));
    // Once "NONE" matches nothing, the search stops and the rest is appended as typed.
    EXPECT_EQ(platform::resolve_dos_name(path("NONE/SUB/x")), path("NONE/SUB/x"));
    EXPECT_EQ(platform::resolve_dos_name(""), "");
}

// Needs a case-sensitive file system under /tmp; otherwise both calls of make would write one
// file.
TEST_F(FilesTest, ExactMatchWinsOverOtherCases) {
    make("a.ktb", "lower");
    make("A.KTB", "upper");
    EXPECT_EQ(platform::resolve_dos_name(path("A.KTB")), path("A.KTB"));
    EXPECT_EQ(platform::resolve_dos_name(path("a.ktb")), path("a.ktb"));
    EXPECT_EQ(platform::resolve_dos_name(path("A.ktb")), path("A.KTB"));  // smallest name
}

TEST_F(FilesTest, ListsDirectoriesAndTellsKinds) {
    make("Sub/a.txt", "12345");
    fs::create_directory(path("Sub/Inner"));
    fs::create_symlink(path("Sub/Inner"), path("Sub/link"));
    fs::create_symlink(path("Sub/gone"), path("Sub/dangling"));
    std::vector<platform::DirEntry> entries;
    ASSERT_EQ(platform::list_directory(path("SUB"), entries), 0);
    std::map<std::string, platform::DirEntry> by_name;
    // Keyed by name, because readdir promises no order.
    for (const auto& e : entries) by_name[e.name] = e;
    ASSERT_EQ(by_name.size(), 5u);  // "..", a.txt, Inner, link, dangling; no "."
    EXPECT_TRUE(by_name[".."].directory);
    EXPECT_TRUE(by_name["a.txt"].regular);
    EXPECT_EQ(by_name["a.txt"].size, 5u);
    EXPECT_TRUE(by_name["link"].directory);
    // stat cannot follow this link, so the entry keeps its default flags.
    EXPECT_FALSE(by_name["dangling"].regular || by_name["dangling"].directory);

    ASSERT_EQ(platform::list_directory("/", entries), 0);
    for (const auto& e : entries) EXPECT_NE(e.name, "..");
    // `entries` still holds the root's listing here, so the next check proves that a failure
    // empties it.
    EXPECT_EQ(platform::list_directory(path("none"), entries), ENOENT);
    EXPECT_TRUE(entries.empty());

    EXPECT_EQ(platform::name_kind(path("SUB/A.TXT")), platform::NameKind::kFile);
    EXPECT_EQ(platform::name_kind(path("sub\\inner")), platform::NameKind::kDirectory);
    EXPECT_EQ(platform::name_kind(path("sub/none")), platform::NameKind::kMissing);
    const std::string cwd = platform::current_directory();
    EXPECT_EQ(cwd.front(), '/');
    EXPECT_EQ(cwd.back(), '/');
}

TEST_F(FilesTest, ReadFileHonoursTheLimitAndReportsErrors) {
    make("Data.bin", "0123456789");
    std::vector<uint8_t> out;
    // Four of the ten bytes fill the limit, and the loop ends without looking for the end of the
    // file.
    EXPECT_EQ(platform::read_file(path("DATA.BIN"), out, 4), 0);
    EXPECT_EQ(out, bytes("0123"));
    EXPECT_EQ(platform::read_file(path("data.bin"), out, 100), 0);
    EXPECT_EQ(out.size(), 10u);
    EXPECT_EQ(platform::read_file(path("missing"), out, 100), ENOENT);
    EXPECT_TRUE(out.empty());
    // On Linux a directory can be opened for reading; it is read that fails with EISDIR.
    EXPECT_EQ(platform::read_file(dir_.string(), out, 100), EISDIR);
}

}  // namespace
