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
        char tmpl[] = "/tmp/ktb_files_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& rel) const { return (dir_ / rel).string(); }
    void make(const std::string& rel, const std::string& text) {
        fs::create_directories(fs::path(path(rel)).parent_path());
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
    EXPECT_EQ(platform::resolve_dos_name(path("NONE/SUB/x")), path("NONE/SUB/x"));
    EXPECT_EQ(platform::resolve_dos_name(""), "");
}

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
    for (const auto& e : entries) by_name[e.name] = e;
    ASSERT_EQ(by_name.size(), 5u);  // "..", a.txt, Inner, link, dangling; no "."
    EXPECT_TRUE(by_name[".."].directory);
    EXPECT_TRUE(by_name["a.txt"].regular);
    EXPECT_EQ(by_name["a.txt"].size, 5u);
    EXPECT_TRUE(by_name["link"].directory);
    EXPECT_FALSE(by_name["dangling"].regular || by_name["dangling"].directory);

    ASSERT_EQ(platform::list_directory("/", entries), 0);
    for (const auto& e : entries) EXPECT_NE(e.name, "..");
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
    EXPECT_EQ(platform::read_file(path("DATA.BIN"), out, 4), 0);
    EXPECT_EQ(out, bytes("0123"));
    EXPECT_EQ(platform::read_file(path("data.bin"), out, 100), 0);
    EXPECT_EQ(out.size(), 10u);
    EXPECT_EQ(platform::read_file(path("missing"), out, 100), ENOENT);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(platform::read_file(dir_.string(), out, 100), EISDIR);
}

TEST_F(FilesTest, AtomicWriteCreatesAndReplaces) {
    EXPECT_EQ(platform::write_file_atomic(path("NEW.KTB"), bytes("new")), 0);
    EXPECT_EQ(slurp(path("NEW.KTB")), "new");

    make("old.ktb", "old contents");
    chmod(path("old.ktb").c_str(), 0640);
    EXPECT_EQ(platform::write_file_atomic(path("OLD.KTB"), bytes("replaced")), 0);
    EXPECT_EQ(slurp(path("old.ktb")), "replaced");
    EXPECT_FALSE(fs::exists(path("OLD.KTB")));
    struct stat st;
    ASSERT_EQ(stat(path("old.ktb").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    fs::create_symlink(path("old.ktb"), path("link.ktb"));
    EXPECT_EQ(platform::write_file_atomic(path("link.ktb"), bytes("through")), 0);
    EXPECT_TRUE(fs::is_symlink(path("link.ktb")));
    EXPECT_EQ(slurp(path("old.ktb")), "through");

    // Nothing but the files themselves is left in the directory.
    int entries = 0;
    for (auto& e : fs::directory_iterator(dir_)) entries += !e.path().empty();
    EXPECT_EQ(entries, 3);
}

TEST_F(FilesTest, FailedWriteLeavesTheOldFile) {
    EXPECT_EQ(platform::write_file_atomic(path("nodir/x.ktb"), bytes("x")), ENOENT);
    fs::create_directory(path("Target"));
    EXPECT_EQ(platform::write_file_atomic(path("target"), bytes("x")), EISDIR);
    EXPECT_TRUE(fs::is_directory(path("Target")));
    if (geteuid() != 0) {  // permissions do not stop root
        make("ro/keep.ktb", "keep");
        chmod(path("ro").c_str(), 0555);
        EXPECT_EQ(platform::write_file_atomic(path("ro/keep.ktb"), bytes("lost")), EACCES);
        EXPECT_EQ(slurp(path("ro/keep.ktb")), "keep");
        chmod(path("ro").c_str(), 0755);
    }
}

// Past the file size limit the write fails with EFBIG (the program is not killed), the old
// file stays and no temporary file is left. Runs in a child, which alone gets the limit.
TEST_F(FilesTest, WriteOverTheFileSizeLimitFailsCleanly) {
    make("keep.ktb", "keep");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        const int rc = platform::write_file_atomic(path("keep.ktb"), std::vector<uint8_t>(100));
        _exit(rc == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "status " << status << " (killed by signal "
        << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
    EXPECT_EQ(slurp(path("keep.ktb")), "keep");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1);
}

// Only temporary files of the file's own pattern whose process is gone are removed: not those
// of a running process, of another file, or names that merely look alike.
TEST_F(FilesTest, StaleTemporariesOfGoneProcessesAreRemoved) {
    const pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string target = path("T.KTB");
    make("T.KTB", "table");
    const std::string stale = platform::temporary_name(target, gone, 0);
    EXPECT_EQ(stale, path(".T.KTB.tmp" + std::to_string(gone) + ".0"));
    const std::string kept[] = {
        platform::temporary_name(target, getpid(), 3),     // this process runs
        platform::temporary_name(path("U.KTB"), gone, 0),  // another file
        path(".T.KTB.tmp" + std::to_string(gone) + ".x"),  // no try number
        path(".T.KTB.tmp" + std::to_string(gone)),         // no try number at all
        path("T.KTB.tmp" + std::to_string(gone) + ".0"),   // not hidden
    };
    make(fs::path(stale).filename().string(), "half");
    for (const std::string& k : kept) make(fs::path(k).filename().string(), "keep");
    platform::remove_stale_temporaries(target);
    EXPECT_FALSE(fs::exists(stale));
    for (const std::string& k : kept) EXPECT_TRUE(fs::exists(k)) << k;

    // A save of the file does the same, and leaves its own nowhere.
    make(fs::path(stale).filename().string(), "half");
    EXPECT_EQ(platform::write_file_atomic(target, bytes("new")), 0);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_EQ(slurp(target), "new");
    EXPECT_EQ(platform::sync_directory_of(target), 0);
}

}  // namespace
