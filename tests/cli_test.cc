// End-to-end: what every program does alike on its command line — --help, --version, an
// unknown "--" option — and with its output: a standard output that cannot take it (a full
// device, the file size limit), progress marks only on a terminal, and messages about files
// that name the file and the system's reason.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "ktb_version.h"
#include "tools_harness.h"

extern char** environ;

namespace tools_e2e {
namespace {

const char* const kPrograms[] = {"ktbc",    "KTBEDIT",     "KBSEND", "KTBREAD", "KBREAD", "KBCOPY",
                                 "KTBCOPY", "KTBCOPY-LED", "KBEMU",  "KTBINFO", "KTBDIFF"};

// How a program is started: where its standard output goes (a file read back afterwards, a
// device such as /dev/full, or a terminal), its file size limit and its user.
struct Launch {
    std::string cwd;
    std::string line;    // the keyboard as KTBKBD and KTBCOM1; a missing device when empty
    std::string output;  // a path for standard output; empty: captured
    bool terminal = false;
    rlim_t file_size_limit = RLIM_INFINITY;
    bool as_nobody = false;
};

// A start in `cwd` with the keyboard on `line`.
Launch in(const std::string& cwd, const std::string& line = "") {
    Launch l;
    l.cwd = cwd;
    l.line = line;
    return l;
}

struct Outcome {
    int exit_code = -1;  // -1 when it did not exit
    int signal = 0;      // the signal that ended it
    std::string out, err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The programs copied into a directory every user can reach: the build tree may lie under a
// directory only its owner enters (a home of mode 0700, a mktemp -d).
const std::string& programs_for_nobody() {
    static const Scratch copies;
    static const bool copied = [] {
        ::chmod(copies.path().c_str(), 0755);
        bool ok = true;
        for (const char* p : kPrograms) {
            std::error_code ec;
            ok =
                std::filesystem::copy_file(KbemuProcess::bin_dir() + "/" + p, copies.file(p), ec) &&
                ok;
        }
        return ok;
    }();
    static const std::string empty;
    return copied ? copies.path() : empty;
}

Outcome launch(const std::string& tool, const std::vector<std::string>& args, const Launch& l) {
    Scratch io;
    const std::string out_path = l.output.empty() ? io.file("out") : l.output;
    const std::string where = l.line.empty() ? io.file("no-such-device") : l.line;
    int master = -1, slave = -1;
    if (l.terminal && openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {};
    // The error output through a pipe: the file size limit must not cut it.
    int errors[2];
    if (pipe(errors) != 0) return {};
    // Only root can become nobody; for anyone else the test runs as that user, whom a mode of
    // 0 denies as well.
    const bool drop = l.as_nobody && ::geteuid() == 0;
    const std::string exe = (drop ? programs_for_nobody() : KbemuProcess::bin_dir()) + "/" + tool;
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!l.cwd.empty() && chdir(l.cwd.c_str()) != 0) _exit(126);
        setenv("KTBKBD", where.c_str(), 1);
        setenv("KTBCOM1", where.c_str(), 1);
        setenv("KTBCOM2", io.file("no-such-device").c_str(), 1);
        const int in = open("/dev/null", O_RDONLY);
        const int err = errors[1];
        close(errors[0]);
        int out = slave;
        if (l.terminal) {
            termios t{};
            tcgetattr(slave, &t);
            cfmakeraw(&t);  // the bytes as written, no line-end translation
            tcsetattr(slave, TCSANOW, &t);
        } else {
            out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        const rlimit limit{l.file_size_limit, l.file_size_limit};
        setrlimit(RLIMIT_FSIZE, &limit);
        if (drop && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(126);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    Outcome o;
    close(errors[1]);
    if (l.terminal) {
        close(slave);
        char buf[4096];
        for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR);)
            if (n > 0) o.out.append(buf, static_cast<size_t>(n));
        close(master);
    }
    char buf[4096];
    for (ssize_t n; (n = read(errors[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR);)
        if (n > 0) o.err.append(buf, static_cast<size_t>(n));
    close(errors[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) o.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) o.signal = WTERMSIG(status);
    if (!l.terminal && l.output.empty()) o.out = slurp(out_path);
    return o;
}

std::string command(const std::string& tool, const std::vector<std::string>& args) {
    std::string s = tool;
    for (const auto& a : args) s += " " + a;
    return s;
}

// The files of a directory with their contents.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        files[e.path().filename().string()] =
            e.is_regular_file() ? slurp(e.path().string()) : std::string("<dir>");
    return files;
}

// A directory with a source, its image, a second image and an empty directory, readable by
// an ordinary user.
class CliTest : public testing::Test {
  protected:
    void SetUp() override {
        ::chmod(dir_.path().c_str(), 0777);
        write_file(dir_.file("T.KTS"), {'A', '0', '1', ':', '"', 'a', '"', '\n'});
        ASSERT_EQ(run("ktbc", {"T.KTS"}, "", dir_.path()).exit_code, 0);
        table_ = read_file(dir_.file("T.ktb"));
        write_file(dir_.file("T.KTB"), table_);
        std::filesystem::remove(dir_.file("T.ktb"));
        write_file(dir_.file("OTHER.KTB"), image(400));
        write_file(dir_.file("K.KTB"), image(580, 7));
        ASSERT_EQ(::mkdir(dir_.file("EMPTY.KTB").c_str(), 0755), 0);
    }
    std::string file(const std::string& name) const { return dir_.file(name); }
    Scratch dir_;
    std::vector<uint8_t> table_;
};

TEST_F(CliTest, HelpAndVersionOfEveryProgram) {
    for (const char* p : kPrograms) {
        const Outcome help = launch(p, {"--help"}, in(dir_.path()));
        EXPECT_EQ(help.exit_code, 0) << p;
        EXPECT_EQ(help.err, "") << p;
        // Usage first with the program's own name, both options, examples and the man page.
        EXPECT_TRUE(help.out.starts_with("Usage: " + std::string(p) + " "))
            << p << ": " << help.out;
        for (const std::string& part :
             std::vector<std::string>{"--version", "\nExamples:\n", "See man " + std::string(p)})
            EXPECT_NE(help.out.find(part), std::string::npos) << p << " lacks " << part;
        // A serial format shown is the keyboard's own, odd parity; none has an old text.
        if (help.out.find("9600,") != std::string::npos) {
            EXPECT_NE(help.out.find("9600,O,8,1"), std::string::npos) << p;
        }
        for (const char* old : {"9600,N,8,1", "immer", "kompatible", "Syntax:", "usage:"})
            EXPECT_EQ(help.out.find(old), std::string::npos) << p << ": " << old;
        // Every option the man page describes is in the help.
        std::ifstream man(source_dir() + "/man/" + p + ".1.scd");
        ASSERT_TRUE(man) << p;
        for (std::string line; std::getline(man, line);) {
            if (!line.starts_with("*--") && !line.starts_with("*/")) continue;
            const std::string option = line.substr(1, line.find_first_of("*:=[ ", 1) - 1);
            EXPECT_NE(help.out.find(option), std::string::npos) << p << " lacks " << option;
        }
        const Outcome version = launch(p, {"--version"}, in(dir_.path()));
        EXPECT_EQ(version.out, std::string(p) + " " + KTB_VERSION + "\n");
        EXPECT_EQ(version.err, "") << p;
        EXPECT_EQ(version.exit_code, 0) << p;
    }
    // The decompiler's own usage.
    const Outcome d = launch("ktbc", {"--decompile", "--help"}, in(dir_.path()));
    EXPECT_EQ(d.out.rfind("Usage: ktbc --decompile IMAGE", 0), 0u) << d.out;
    EXPECT_EQ(d.exit_code, 0);
}

// An unknown "--" word, also after words that would make the program act: the message names
// it, the usage line follows, the exit code is the program's for a bad command line, nothing
// reaches the keyboard and no file is written.
TEST_F(CliTest, UnknownLongOptionIsAnErrorAndDoesNothing) {
    struct Case {
        const char* tool;
        std::vector<std::string> args;
        int exit_code;
    } cases[] = {
        {"ktbc", {"T.KTS", "--bogus"}, 1},
        {"ktbc", {"--bogus", "T.KTS"}, 1},
        {"ktbc", {"--decompile", "T.KTB", "-o", "BACK.KTS", "--bogus"}, 2},
        {"KTBEDIT", {"/E", "T.KTB", "--bogus"}, 1},
        {"KBSEND", {"EF", "2", "--bogus"}, 10},
        {"KBSEND", {"/COM1", "--bogus", "--firmware"}, 10},
        {"KTBREAD", {"/COM1:9600,O,8,1", "NEW", "--bogus"}, 1},
        {"KTBREAD", {"NEW", "--bogus"}, 1},
        {"KBREAD", {"NEW", "/@", "DUMP", "--bogus"}, 1},
        {"KBCOPY", {"OTHER", "--bogus"}, 1},
        {"KBCOPY", {"/S:OLD", "OTHER", "--safe"}, 1},
        {"KTBCOPY", {"--safe", "OTHER"}, 1},
        {"KTBCOPY", {"/COM1:9600,O,8,1", "OTHER", "--bogus"}, 1},
        {"KTBCOPY-LED", {"OTHER", "--bogus"}, 1},
        {"KBEMU", {"--bogus"}, 2},
        {"KTBINFO", {"-s", "T.KTB", "OUT.KTB", "--bogus"}, 2},
        {"KTBDIFF", {"T.KTB", "OTHER.KTB", "--bogus"}, 2},
    };
    Keyboard kb({"--image", file("K.KTB")});
    const auto eeprom = kb.eeprom();
    const auto before = snapshot(dir_.path());
    for (const Case& c : cases) {
        const std::string line = command(c.tool, c.args);
        const Outcome r = launch(c.tool, c.args, in(dir_.path(), kb.path()));
        const std::string word = *std::find_if(c.args.begin(), c.args.end(), [](const auto& a) {
            return a.rfind("--", 0) == 0 && a != "--decompile";
        });
        const std::string first = std::string(c.tool) + ": unknown option '" + word + "'\n";
        EXPECT_EQ(r.err.substr(0, first.size()), first) << line << ": " << r.err;
        // One usage line follows.
        const std::string rest = r.err.substr(std::min(first.size(), r.err.size()));
        EXPECT_TRUE(rest.rfind("Syntax:", 0) == 0 || rest.rfind("Usage:", 0) == 0)
            << line << ": " << rest;
        EXPECT_EQ(std::count(rest.begin(), rest.end(), '\n'), 1) << line << ": " << rest;
        EXPECT_EQ(r.out, "") << line;
        EXPECT_EQ(r.exit_code, c.exit_code) << line;
        EXPECT_TRUE(kb.received().empty()) << line;
        EXPECT_EQ(snapshot(dir_.path()), before) << line;
    }
    EXPECT_EQ(kb.eeprom(), eeprom);
}

// Options the described programs ignore stay ignored, each with a warning; the run goes on.
TEST_F(CliTest, IgnoredDosOptionsWarn) {
    Keyboard kb({"--image", file("K.KTB")});
    const Outcome copy = launch("KTBCOPY", {"/Q", "OTHER", "/V"}, in(dir_.path(), kb.path()));
    EXPECT_EQ(copy.err, "KTBCOPY: option '/Q' ignored\nKTBCOPY: option '/V' ignored\n");
    EXPECT_EQ(copy.out, download_progress(400) + "done.\n");
    EXPECT_EQ(copy.exit_code, 0);
    const Outcome read = launch("KBREAD", {"-z", "BACK"}, in(dir_.path(), kb.path()));
    EXPECT_EQ(read.err, "KBREAD: option '-z' ignored\n");
    EXPECT_EQ(read.exit_code, 0);
    EXPECT_EQ(read_file(file("BACK.KTB")), image(400));
    const Outcome upload =
        launch("KTBREAD", {"/COM1:9600,O,8,1", "/Y", "BACK2"}, in(dir_.path(), kb.path()));
    EXPECT_EQ(upload.err, "KTBREAD: option '/Y' ignored\n");
    EXPECT_EQ(upload.exit_code, 0);
}

// Standard output on a full device and past the file size limit: the program ends normally
// with its failure code and says so, instead of success or death by SIGXFSZ.
TEST_F(CliTest, LostStandardOutputIsAnError) {
    // A source whose diagnostics are much longer than its image.
    std::vector<uint8_t> errors;
    for (int i = 0; i < 300; ++i) errors.insert(errors.end(), {'F', 'O', 'O', '\n'});
    write_file(file("ERRS.KTS"), errors);
    struct Case {
        const char* tool;
        std::vector<std::string> args;
        int exit_code;
        std::string message;  // the line on the error output, up to the reason
        rlim_t limit;         // a file size limit that stops standard output, not the files
    } cases[] = {
        {"ktbc", {"ERRS.KTS"}, 1, "ktbc: standard output: ", 4096},
        {"ktbc", {"--decompile", "T.KTB"}, 2, "ktbc: the source could not be written: ", 8},
        {"KTBINFO", {"T.KTB"}, 1, "KTBINFO: standard output: ", 8},
        {"KTBDIFF", {"T.KTB", "OTHER.KTB"}, 2, "KTBDIFF: standard output: ", 8},
        {"KTBDIFF", {"--svg", "T.KTB", "OTHER.KTB"}, 2, "KTBDIFF: standard output: ", 8},
        {"KTBINFO", {"--svg", "T.KTB"}, 1, "KTBINFO: standard output: ", 8},
        {"KTBINFO", {"--legends", "T.KTB", "-"}, 1, "KTBINFO: standard output: ", 8},
        {"KBCOPY", {"OTHER"}, 1, "KBCOPY: standard output: ", 8},
        {"KTBCOPY-LED", {"OTHER"}, 1, "KTBCOPY-LED: standard output: ", 8},
        {"KBREAD", {"BACK"}, 1, "KBREAD: standard output: ", 0},
        {"KTBREAD", {"/COM1:9600,O,8,1", "BACK"}, 1, "KTBREAD: standard output: ", 0},
        {"KBSEND", {"--help"}, 1, "KBSEND: standard output: ", 8},
        {"KTBEDIT", {"--help"}, 1, "KTBEDIT: standard output: ", 8},
        {"KBEMU", {"--version"}, 1, "KBEMU: standard output: ", 8},
        {"KBEMU", {"--socket", "EMU.SOCK"}, 1, "KBEMU: standard output: ", 8},
    };
    Keyboard kb({"--image", file("K.KTB")});
    for (const Case& c : cases) {
        // The full device, and the file size limit; the reason tells which.
        Launch full = in(dir_.path(), kb.path()), limited = full;
        full.output = "/dev/full";
        limited.output = file("out.txt");
        limited.file_size_limit = c.limit;
        std::vector<std::pair<Launch, const char*>> sinks{{full, "No space left on device\n"}};
        if (c.limit) sinks.push_back({limited, "File too large\n"});
        for (const auto& [l, reason] : sinks) {
            const std::string line = command(c.tool, c.args) + " > " + l.output;
            const Outcome r = launch(c.tool, c.args, l);
            EXPECT_EQ(r.signal, 0) << line;
            EXPECT_EQ(r.exit_code, c.exit_code) << line;
            EXPECT_NE(r.err.find(c.message + reason), std::string::npos) << line << ": " << r.err;
        }
    }
    // The runs did what they were asked all the same; only their report was lost.
    EXPECT_EQ(read_file(file("BACK.KTB")), image(400));
}

// A file written by a program past the file size limit: a message that names the file and the
// reason, the old file kept, no temporary file left.
TEST_F(CliTest, OutputFilesPastTheSizeLimit) {
    struct Case {
        const char* tool;
        std::vector<std::string> args;
        std::string target;
        int exit_code;
        std::string err;
    } cases[] = {
        {"ktbc",
         {"--decompile", "T.KTB", "-o", "OUT.KTS"},
         "OUT.KTS",
         2,
         "ktbc: cannot write 'OUT.KTS': File too large\n"},
        {"KTBINFO",
         {"-s", "OTHER.KTB", "OUT.KTB"},
         "OUT.KTB",
         1,
         "KTBINFO: OUT.KTB: File too large\n"},
        {"KTBINFO", {"-n", "1", "OUT.KTB"}, "OUT.KTB", 1, "KTBINFO: OUT.KTB: File too large\n"},
    };
    for (const Case& c : cases) {
        write_file(file(c.target), {'o', 'l', 'd'});
        const std::string line = command(c.tool, c.args);
        Launch limited = in(dir_.path());
        limited.file_size_limit = 100;
        const Outcome r = launch(c.tool, c.args, limited);
        EXPECT_EQ(r.signal, 0) << line;
        EXPECT_EQ(r.exit_code, c.exit_code) << line;
        EXPECT_EQ(r.err, c.err) << line;
        EXPECT_EQ(read_file(file(c.target)), std::vector<uint8_t>({'o', 'l', 'd'})) << line;
        for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos)
                << line << " left " << e.path();
    }
}

// On a terminal the marks turn between the brackets; in a file the same lines come without.
TEST_F(CliTest, ProgressMarksOnlyOnATerminal) {
    Keyboard kb({"--image", file("K.KTB")});
    struct Case {
        const char* tool;
        std::vector<std::string> args;
        std::string terminal, file;
    } cases[] = {
        {"KBCOPY",
         {"OTHER"},
         download_progress(400, true) + end_on_terminal("done.\n"),
         "Downloading done.\n"},
        {"KBREAD",
         {"BACK"},
         kbread_progress(396, true) + end_on_terminal("done.\n"),
         "Uploading done.\n"},
        {"KTBREAD",
         {"/COM1:9600,O,8,1", "BACK"},
         ktbread_progress(796, true) + "done.\n",
         "Uploading done.\n"},
    };
    Launch terminal = in(dir_.path(), kb.path());
    terminal.terminal = true;
    for (const Case& c : cases) {
        const Outcome tty = launch(c.tool, c.args, terminal);
        EXPECT_EQ(tty.out, c.terminal) << c.tool;
        EXPECT_EQ(tty.exit_code, 0) << c.tool;
        const Outcome log = launch(c.tool, c.args, in(dir_.path(), kb.path()));
        EXPECT_EQ(log.out, c.file) << c.tool;
        EXPECT_EQ(log.exit_code, 0) << c.tool;
    }
}

// A file that is there but cannot be read, or cannot be created: the described message stays,
// the file's name and the system's reason follow.
TEST_F(CliTest, FileMessagesGiveTheSystemsReason) {
    write_file(file("UNREAD.KTB"), table_);
    write_file(file("UNREAD.KTS"), {'!', '\n'});
    ::chmod(file("UNREAD.KTB").c_str(), 0);
    ::chmod(file("UNREAD.KTS").c_str(), 0);
    ASSERT_EQ(::mkdir(file("RO").c_str(), 0555), 0);
    struct Case {
        const char* tool;
        std::vector<std::string> args;
        int exit_code;
        std::string err;
    } cases[] = {
        {"KBCOPY", {"UNREAD"}, 1, "File 'UNREAD.KTB' not found.\nUNREAD.KTB: Permission denied\n"},
        {"KTBCOPY",
         {"/S", "UNREAD"},
         1,
         "File 'UNREAD.KTB' not found.\nUNREAD.KTB: Permission denied\n"},
        {"KTBREAD", {"RO/X"}, 1, "File 'RO/X.KTB' creation failed.\nRO/X.KTB: Permission denied\n"},
        {"KBREAD", {"RO/X"}, 1, "File 'RO/X.KTB' creation failed.\nRO/X.KTB: Permission denied\n"},
        {"ktbc", {"UNREAD.KTS"}, 1, "FATAL: 'UNREAD.KTS' not found: Permission denied\n"},
        {"ktbc",
         {"--decompile", "UNREAD.KTB"},
         2,
         "ktbc: cannot open 'UNREAD.KTB': Permission denied\n"},
        {"KTBDIFF",
         {"UNREAD.KTB", "T.KTB"},
         2,
         "KTBDIFF: cannot open 'UNREAD.KTB': Permission denied\n"},
        {"KTBINFO", {"UNREAD.KTB"}, 1, "KTBINFO: UNREAD.KTB: Permission denied\n"},
        {"KBEMU",
         {"--image", "UNREAD.KTB"},
         1,
         "KBEMU: cannot read UNREAD.KTB: Permission denied\n"},
        {"KBEMU", {"--image", "EMPTY.KTB"}, 1, "KBEMU: cannot read EMPTY.KTB: Is a directory\n"},
        {"KBEMU", {"--eeprom", "EMPTY.KTB"}, 1, "KBEMU: cannot read EMPTY.KTB: Is a directory\n"},
    };
    for (const Case& c : cases) {
        const std::string line = command(c.tool, c.args);
        Launch nobody = in(dir_.path(), file("no-such-device"));
        nobody.as_nobody = true;
        const Outcome r = launch(c.tool, c.args, nobody);
        // (KBREAD tries the cable first, which adds its own line.)
        EXPECT_TRUE(r.err.ends_with(c.err)) << line << ": " << r.err;
        EXPECT_EQ(r.exit_code, c.exit_code) << line;
    }
}

}  // namespace
}  // namespace tools_e2e
