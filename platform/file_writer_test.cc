#include "platform/file_writer.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct stat status_of(const std::string& p) {
    struct stat st {};
    lstat(p.c_str(), &st);
    return st;
}

// Acting as another user (nobody) takes root; run by anyone else those tests skip.
constexpr const char* kNeedsRoot = "needs root, to act as the user nobody";
bool can_become_another_user() {
    return geteuid() == 0;
}

// Runs `body` in a child process as the user nobody; returns its exit status (-1 when it
// could not change user).
int as_nobody(const std::function<int()>& body) {
    const passwd* pw = getpwnam("nobody");
    if (!pw) return -1;
    const uid_t uid = pw->pw_uid;
    const gid_t gid = pw->pw_gid;
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 ||
            setresuid(uid, uid, uid) != 0) {
            _exit(100);
        }
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

class FileWriterTest : public ::testing::Test {
  public:
    void SetUp() override {
        char tmpl[] = "/tmp/ktb_writer_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        chmod(tmpl, 0755);  // reachable by the nobody cases
    }
    void TearDown() override {
        if (!mounted_.empty()) umount(mounted_.c_str());
        fs::remove_all(dir_);
    }
    std::string path(const std::string& rel) const { return (dir_ / rel).string(); }
    void make(const std::string& rel, const std::string& text, mode_t mode = 0644) {
        std::ofstream(path(rel)) << text;
        chmod(path(rel).c_str(), mode);
    }
    // The entries of the directory whose names begin with "." (temporaries left behind).
    int hidden_entries(const std::string& d) const {
        int n = 0;
        for (auto& e : fs::directory_iterator(d)) n += e.path().filename().string()[0] == '.';
        return n;
    }

    fs::path dir_;
    std::string mounted_;
};

// One row: what is there before, the name written, the error expected, and what must hold
// afterwards. Every row writes "new" and, on success, must leave no temporary file.
struct Case {
    const char* what;
    std::function<std::string(FileWriterTest&)> setup;
    int error;
    std::function<void(FileWriterTest&, const std::string&)> check;
};

TEST_F(FileWriterTest, PolicyOverTheKindsOfTarget) {
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const std::vector<Case> cases = {
        {"regular 0600", [](FileWriterTest& t) { return t.make("a", "old", 0600), t.path("a"); }, 0,
         [](FileWriterTest&, const std::string& p) {
             EXPECT_EQ(status_of(p).st_mode & 07777, 0600u);
         }},
        {"regular 0640", [](FileWriterTest& t) { return t.make("a", "old", 0640), t.path("a"); }, 0,
         [](FileWriterTest&, const std::string& p) {
             EXPECT_EQ(status_of(p).st_mode & 07777, 0640u);
         }},
        {"regular 0644 by another case",
         [](FileWriterTest& t) { return t.make("Table.ktb", "old", 0644), t.path("TABLE.KTB"); }, 0,
         [](FileWriterTest& t, const std::string&) {
             EXPECT_EQ(slurp(t.path("Table.ktb")), "new");
             EXPECT_EQ(status_of(t.path("Table.ktb")).st_mode & 07777, 0644u);
             EXPECT_FALSE(fs::exists(t.path("TABLE.KTB")));
         }},
        {"another owner",
         [nobody](FileWriterTest& t) {
             t.make("a", "old", 0640);
             EXPECT_EQ(chown(t.path("a").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
             return t.path("a");
         },
         0,
         [nobody](FileWriterTest&, const std::string& p) {
             const struct stat st = status_of(p);
             EXPECT_EQ(st.st_uid, nobody->pw_uid);
             EXPECT_EQ(st.st_gid, nobody->pw_gid);
             EXPECT_EQ(st.st_mode & 07777, 0640u);
         }},
        {"symlink",
         [](FileWriterTest& t) {
             t.make("target", "old", 0600);
             fs::create_symlink("target", t.path("link"));
             return t.path("link");
         },
         0,
         [](FileWriterTest& t, const std::string& p) {
             EXPECT_TRUE(fs::is_symlink(p));
             EXPECT_EQ(slurp(t.path("target")), "new");
             EXPECT_EQ(status_of(t.path("target")).st_mode & 07777, 0600u);
         }},
        {"dangling symlink",
         [](FileWriterTest& t) {
             fs::create_symlink("created", t.path("link"));
             return t.path("link");
         },
         0,
         [](FileWriterTest& t, const std::string& p) {
             EXPECT_TRUE(fs::is_symlink(p));
             EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(t.path("created"))));
         }},
        {"symlink chain",
         [](FileWriterTest& t) {
             fs::create_directory(t.path("sub"));
             t.make("sub/end", "old");
             fs::create_symlink("end", t.path("sub/middle"));
             fs::create_symlink("sub/middle", t.path("first"));
             return t.path("first");
         },
         0,
         [](FileWriterTest& t, const std::string&) {
             EXPECT_TRUE(fs::is_symlink(t.path("first")));
             EXPECT_TRUE(fs::is_symlink(t.path("sub/middle")));
             EXPECT_EQ(slurp(t.path("sub/end")), "new");
             EXPECT_EQ(t.hidden_entries(t.path("sub")), 0);
         }},
        {"symlink loop",
         [](FileWriterTest& t) {
             fs::create_symlink("loop", t.path("loop"));
             return t.path("loop");
         },
         ELOOP, nullptr},
        {"hard link",
         [](FileWriterTest& t) {
             t.make("a", "old old old", 0640);
             fs::create_hard_link(t.path("a"), t.path("b"));
             return t.path("a");
         },
         0,
         [](FileWriterTest& t, const std::string& p) {
             EXPECT_EQ(slurp(t.path("b")), "new");
             EXPECT_EQ(status_of(p).st_ino, status_of(t.path("b")).st_ino);
             EXPECT_EQ(status_of(p).st_nlink, 2u);
         }},
        {"char device", [](FileWriterTest&) { return std::string("/dev/null"); }, 0,
         [](FileWriterTest&, const std::string& p) { EXPECT_TRUE(S_ISCHR(status_of(p).st_mode)); }},
        {"char device through a link",
         [](FileWriterTest& t) {
             fs::create_symlink("/dev/null", t.path("null"));
             return t.path("null");
         },
         0,
         [](FileWriterTest& t, const std::string& p) {
             EXPECT_TRUE(fs::is_symlink(p));
             EXPECT_EQ(t.hidden_entries(t.dir_.string()), 0);
         }},
        {"full device", [](FileWriterTest&) { return std::string("/dev/full"); }, ENOSPC,
         [](FileWriterTest&, const std::string& p) { EXPECT_TRUE(S_ISCHR(status_of(p).st_mode)); }},
        {"directory",
         [](FileWriterTest& t) { return fs::create_directory(t.path("d")), t.path("D"); }, EISDIR,
         nullptr},
        {"missing directory", [](FileWriterTest& t) { return t.path("none/x"); }, ENOENT, nullptr},
        {"NAME_MAX name", [](FileWriterTest& t) { return t.path(std::string(NAME_MAX, 'n')); }, 0,
         nullptr},
        {"name past NAME_MAX",
         [](FileWriterTest& t) { return t.path(std::string(NAME_MAX + 1, 'n')); }, ENAMETOOLONG,
         nullptr},
        {"path of 4,200 characters",
         [](FileWriterTest& t) {
             std::string p = t.dir_.string();
             int at = open(p.c_str(), O_RDONLY | O_DIRECTORY);
             while (p.size() < 4200) {  // made from open parents: past PATH_MAX
                 const std::string part(200, 'd');
                 mkdirat(at, part.c_str(), 0755);
                 const int next = openat(at, part.c_str(), O_RDONLY | O_DIRECTORY);
                 close(at);
                 at = next;
                 p += "/" + part;
             }
             close(at);
             return p + "/TABLE.KTB";
         },
         0,
         [](FileWriterTest&, const std::string& p) {
             std::vector<uint8_t> back;
             EXPECT_EQ(platform::read_file(p, back, 100), 0);
             EXPECT_EQ(back, bytes("new"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        const std::string name = c.setup(*this);
        const int rc = platform::write_file_atomic(name, bytes("new"));
        EXPECT_EQ(rc, c.error) << platform::error_text(rc);
        std::error_code ec;
        if (rc == 0 && fs::is_regular_file(name, ec)) {
            EXPECT_EQ(slurp(name), "new");
        }
        if (c.check) c.check(*this, name);
        EXPECT_EQ(hidden_entries(dir_.string()), 0);
    }
}

// FIFOs and descriptors' names are written through to the reader.
TEST_F(FileWriterTest, PipesAreWrittenThrough) {
    const std::string fifo = path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/proc/self/fd/1", path("out"));
    for (const std::string& name :
         {fifo, std::string("/proc/self/fd/1"), path("out"), std::string("-")}) {
        SCOPED_TRACE(name);
        int p[2];
        ASSERT_EQ(pipe(p), 0);
        // The FIFO's reader is there before the writer starts; it waits for the first bytes
        // (or the writer's end) before it reads to the end.
        const int reader = name == fifo ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        const pid_t child = fork();
        if (child == 0) {
            if (name != fifo) dup2(p[1], 1);
            close(p[0]);
            close(p[1]);
            _exit(platform::write_file_atomic(name, bytes("through the pipe")) == 0 ? 0 : 1);
        }
        close(p[1]);
        const int in = name == fifo ? reader : p[0];
        pollfd ready{in, POLLIN, 0};
        EXPECT_EQ(poll(&ready, 1, 20000), 1);
        fcntl(in, F_SETFL, fcntl(in, F_GETFL) & ~O_NONBLOCK);
        std::string got;
        char buf[64];
        for (ssize_t n; (n = read(in, buf, sizeof buf)) > 0;) got.append(buf, n);
        if (in != p[0]) close(in);
        close(p[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(got, "through the pipe");
    }
    EXPECT_TRUE(fs::is_symlink(path("out")));
    EXPECT_EQ(fs::file_type::fifo, fs::status(fifo).type());
    // A FIFO nobody reads fails at once instead of hanging.
    EXPECT_EQ(platform::write_file_atomic(fifo, bytes("x")), ENXIO);
}

// What stops an ordinary user stops the write before anything changes.
TEST_F(FileWriterTest, RefusalsAsAnOrdinaryUser) {
    if (!can_become_another_user()) GTEST_SKIP() << kNeedsRoot;
    make("root.ktb", "root's", 0666);  // writable, but its owner cannot be given back
    fs::create_directory(path("ro"));
    make("ro/keep.ktb", "keep", 0666);
    chmod(path("ro").c_str(), 0555);
    chmod(dir_.c_str(), 0777);
    const int rc = as_nobody([this] {
        if (platform::write_file_atomic(path("root.ktb"), bytes("x")) != platform::kOwnerNotKept)
            return 1;
        if (platform::write_file_atomic(path("ro/keep.ktb"), bytes("x")) != EACCES) return 2;
        return 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(slurp(path("root.ktb")), "root's");
    EXPECT_EQ(slurp(path("ro/keep.ktb")), "keep");
    EXPECT_EQ(hidden_entries(dir_.string()) + hidden_entries(path("ro")), 0);
}

// A name planted by another user in a sticky directory anyone may write to: the lookup in
// another case passes it over and says why; given exactly, the link is not followed.
TEST_F(FileWriterTest, PlantedLinkInASharedDirectory) {
    if (!can_become_another_user()) GTEST_SKIP() << kNeedsRoot;
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const std::string shared = path("shared");
    fs::create_directory(shared);
    chmod(shared.c_str(), 01777);
    make("victim", "root's table", 0600);
    fs::create_symlink(path("victim"), shared + "/Till.Ktb");
    ASSERT_EQ(lchown((shared + "/Till.Ktb").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    make("shared/Other.Ktb", "nobody's", 0644);
    ASSERT_EQ(chown((shared + "/Other.Ktb").c_str(), nobody->pw_uid, nobody->pw_gid), 0);

    platform::FileWriter w;
    ASSERT_EQ(w.open(shared + "/TILL.KTB"), 0);
    EXPECT_EQ(w.path(), shared + "/TILL.KTB");
    EXPECT_NE(w.note().find("symbolic link"), std::string::npos) << w.note();
    ASSERT_EQ(w.write(bytes("new")), 0);
    ASSERT_EQ(w.commit(), 0);
    EXPECT_EQ(slurp(path("victim")), "root's table");

    std::string note;
    EXPECT_EQ(platform::resolve_dos_name(shared + "/OTHER.KTB", &note), shared + "/OTHER.KTB");
    EXPECT_NE(note.find("another user"), std::string::npos) << note;
    EXPECT_EQ(platform::write_file_atomic(shared + "/Till.Ktb", bytes("x")),
              platform::kSharedDirectoryLink);
    EXPECT_EQ(slurp(path("victim")), "root's table");
    // Outside such a directory another case still finds the link.
    fs::create_symlink(path("victim"), path("Mine.Ktb"));
    EXPECT_EQ(platform::resolve_dos_name(path("MINE.KTB")), path("Mine.Ktb"));
}

// While a slow write runs, a second process as nobody opens every entry of the directory:
// the temporary file is never readable by it before the commit, though the finished file
// (0644) is.
TEST_F(FileWriterTest, TemporaryIsNeverReadableByAnotherUser) {
    if (!can_become_another_user()) GTEST_SKIP() << kNeedsRoot;
    make("SECRET.KTB", "old secret", 0644);
    int done[2], seen[2];
    ASSERT_EQ(pipe(done), 0);
    ASSERT_EQ(pipe(seen), 0);
    const pid_t watcher = fork();
    if (watcher == 0) {
        close(done[1]);
        close(seen[0]);
        _exit(as_nobody([&] {
            bool saw_temporary = false;
            for (;;) {
                for (auto& e : fs::directory_iterator(dir_)) {
                    const std::string leaf = e.path().filename();
                    if (leaf[0] != '.') continue;
                    if (!saw_temporary && write(seen[1], "s", 1) != 1) return 3;
                    saw_temporary = true;
                    const int fd = open(e.path().c_str(), O_RDONLY);
                    if (fd < 0) continue;
                    close(fd);
                    // The commit gives the complete temporary its final mode just before the
                    // rename; only an opening before the commit began is a leak.
                    pollfd committing{done[0], POLLIN, 0};
                    if (poll(&committing, 1, 0) == 0) return 1;
                }
                pollfd p{done[0], POLLIN, 0};
                if (poll(&p, 1, 1) > 0) return saw_temporary ? 0 : 2;
            }
        }));
    }
    close(done[0]);
    close(seen[1]);
    platform::FileWriter w;
    ASSERT_EQ(w.open(path("secret.ktb")), 0);
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(w.write(bytes("secret bytes ")), 0);
        // The watcher has found the temporary file before the write goes on.
        pollfd p{seen[0], POLLIN, 0};
        char c;
        if (poll(&p, 1, i == 0 ? 20000 : 10) > 0) {
            EXPECT_EQ(read(seen[0], &c, 1), 1);
        }
    }
    close(done[1]);
    ASSERT_EQ(w.commit(), 0);
    close(seen[0]);
    int status = 0;
    waitpid(watcher, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: readable temporary, 2: never saw it";
    EXPECT_EQ(status_of(path("SECRET.KTB")).st_mode & 07777, 0644u);
}

// A full file system: the write fails, the old file and nothing else stays.
TEST_F(FileWriterTest, FullDiskKeepsTheOldFile) {
    const std::string small = path("small");
    fs::create_directory(small);
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    mounted_ = small;
    std::ofstream(small + "/T.KTB") << "old";
    const int rc = platform::write_file_atomic(small + "/T.KTB", std::vector<uint8_t>(1 << 20));
    EXPECT_EQ(rc, ENOSPC);
    EXPECT_EQ(slurp(small + "/T.KTB"), "old");
    EXPECT_EQ(hidden_entries(small), 0);
    // Written in place (two hard links), the old content is put back.
    fs::create_hard_link(small + "/T.KTB", small + "/U.KTB");
    EXPECT_EQ(platform::write_file_atomic(small + "/T.KTB", std::vector<uint8_t>(1 << 20)), ENOSPC);
    EXPECT_EQ(slurp(small + "/U.KTB"), "old");
    EXPECT_EQ(hidden_entries(small), 0);
}

TEST_F(FileWriterTest, SameFileAsTheInputIsRefused) {
    make("In.kts", "source");
    fs::create_symlink("In.kts", path("alias"));
    EXPECT_EQ(platform::write_file_atomic(path("alias"), bytes("x"), path("IN.KTS")),
              platform::kSameFile);
    EXPECT_EQ(slurp(path("In.kts")), "source");
    EXPECT_EQ(platform::write_file_atomic(path("out"), bytes("x"), path("IN.KTS")), 0);
}

// The backup rule: a differing NAME.BAK is kept and the next free number taken; the same
// bytes reuse the name that holds them.
TEST_F(FileWriterTest, BackupsKeepEveryDifferingCopy) {
    const std::string bak = path("TILL.BAK");
    platform::Backup b = platform::write_backup(bak, bytes("first"));
    EXPECT_EQ(b.error, 0);
    EXPECT_EQ(b.path, bak);
    EXPECT_FALSE(b.reused);
    b = platform::write_backup(path("till.bak"), bytes("first"));
    EXPECT_TRUE(b.reused);
    EXPECT_EQ(b.path, bak);
    b = platform::write_backup(bak, bytes("garbage"));
    EXPECT_EQ(b.path, bak + ".1");
    EXPECT_EQ(slurp(bak), "first");
    EXPECT_EQ(slurp(bak + ".1"), "garbage");
    b = platform::write_backup(bak, bytes("garbage"));
    EXPECT_TRUE(b.reused);
    EXPECT_EQ(b.path, bak + ".1");
    b = platform::write_backup(bak, bytes("third"));
    EXPECT_EQ(b.path, bak + ".2");

    make("TILL.KTB", "table");
    b = platform::write_backup(path("TILL.KTB"), bytes("old"), path("till.ktb"));
    EXPECT_EQ(b.error, platform::kBackupIsTarget);
    EXPECT_EQ(slurp(path("TILL.KTB")), "table");
}

// Past the file size limit the write fails with EFBIG (the program is not killed), the old
// file stays and no temporary file is left. Runs in a child, which alone gets the limit.
TEST_F(FileWriterTest, WriteOverTheFileSizeLimitFailsCleanly) {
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
TEST_F(FileWriterTest, StaleTemporariesOfGoneProcessesAreRemoved) {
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
