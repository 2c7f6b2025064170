// ktbc --check, --strict and --list-rules as programs: exit codes, where the diagnostics go,
// that no image is written, the JSON and SARIF forms, and the examples.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ktbc_harness.h"

namespace ktbc_test {
namespace {

constexpr const char* kClean = "TYPE BIR\nA01: \"a\"\n";
constexpr const char* kWarning = "A01+S: \"1\"\n";
constexpr const char* kError = "A01: \"a\"\nFOO\n";

RunResult ktbc(const ScratchDir& dir, const std::vector<std::string>& args) {
    return run(program("ktbc"), args, dir.path);
}

TEST(KtbcCheck, ExitCodesAndOutput) {
    ScratchDir dir;
    write_file(dir.file("clean.kts"), kClean);
    write_file(dir.file("warn.kts"), kWarning);
    write_file(dir.file("bad.kts"), kError);
    write_file(dir.file("image.ktb"), "Halv\x01\x02");
    const std::string warning =
        "warn.kts:1:8: warning: the held Shift changes what this text types: \"!\" "
        "[modifier-text]\n";
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string err;
    } cases[] = {
        {{"--check", "clean.kts"}, 0, ""},
        {{"--check", "clean"}, 0, ""},  // .kts is added as ktbc adds it
        {{"--check", "warn.kts"}, 0, warning},
        {{"--check", "--werror", "warn.kts"},
         1,
         "warn.kts:1:8: error: the held Shift changes what this text types: \"!\" "
         "[modifier-text]\n"},
        {{"--check", "warn.kts", "--disable", "modifier-text"}, 0, ""},
        {{"--check", "--disable=modifier-text", "--werror", "warn.kts"}, 0, ""},
        {{"--check", "bad.kts", "warn.kts"},
         1,
         "bad.kts:2:1: error: 'FOO' unknown command [unknown-command]\n" + warning},
        // An unreadable file: the others are still checked, and it decides the exit code.
        {{"--check", "missing.kts", "bad.kts"},
         2,
         "ktbc: cannot read 'missing.kts': No such file or directory\nbad.kts:2:1: error: 'FOO' "
         "unknown command "
         "[unknown-command]\n"},
        {{"--check", "."}, 2, "ktbc: cannot read '.': Is a directory\n"},
        // An image is no source: it is named as such, not checked line by line.
        {{"--check", "image.ktb", "bad.kts"},
         2,
         "ktbc: 'image.ktb' is a ktb-file, not a source\nbad.kts:2:1: error: 'FOO' unknown "
         "command [unknown-command]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args.back());
        const RunResult r = ktbc(dir, c.args);
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
    // The checker writes no image.
    EXPECT_FALSE(std::filesystem::exists(dir.file("clean.ktb")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("bad.ktb")));
}

TEST(KtbcCheck, BadCommandLines) {
    ScratchDir dir;
    write_file(dir.file("t.kts"), kClean);
    struct Case {
        std::vector<std::string> args;
        std::string first_line;
    } cases[] = {
        {{"--check"},
         "Usage: ktbc --check [--werror] [--format=text|json|sarif] [--disable RULE]... "
         "[--max-diagnostics N] FILE..."},
        {{"--check", "--max-diagnostics", "x", "t.kts"}, "ktbc: not a number of diagnostics: 'x'"},
        {{"--check", "--max-diagnostics=-1", "t.kts"}, "ktbc: not a number of diagnostics: '-1'"},
        {{"--check", "t.kts", "--max-diagnostics"},
         "ktbc: a number must follow '--max-diagnostics'"},
        {{"--check", "--format=xml", "t.kts"}, "ktbc: unknown format 'xml'"},
        {{"--check", "--disable", "no-such-rule", "t.kts"}, "ktbc: unknown rule 'no-such-rule'"},
        {{"--check", "--disable=unknown-command", "t.kts"},
         "ktbc: a compiler error cannot be disabled: 'unknown-command'"},
        {{"--check", "t.kts", "--disable"}, "ktbc: a rule name must follow '--disable'"},
        {{"--check", "--wrong", "t.kts"}, "ktbc: unknown option '--wrong'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const RunResult r = ktbc(dir, c.args);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line);
    }
}

// Text lines quote source text, code page 437, in UTF-8 where the locale says UTF-8; JSON is
// UTF-8 in any locale.
TEST(KtbcCheck, QuotedTextInTheLocalesCharacters) {
    ScratchDir dir;
    write_file(dir.file("q.kts"), "A01: \"\xE1{XYZ}\x81\"\n");
    const std::string utf8 = "'\xC3\x9F{XYZ}\xC3\xBC' stringconversion";
    struct Case {
        const char* locale;
        std::vector<std::string> args;
        std::string quoted;
    } cases[] = {
        {"C.UTF-8", {"--check", "q.kts"}, utf8},
        {"C", {"--check", "q.kts"}, "'\xE1{XYZ}\x81' stringconversion"},
        {"C", {"--check", "--format=json", "q.kts"}, utf8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.args[1]);
        ::setenv("LC_ALL", c.locale, 1);
        const RunResult r = ktbc(dir, c.args);
        EXPECT_NE((r.out + r.err).find(c.quoted), std::string::npos) << r.out << r.err;
    }
    ::unsetenv("LC_ALL");
}

// A file's diagnostics stop at --max-diagnostics (1000 unless told), with a note of how many
// more there were; the exit code counts them all.
TEST(KtbcCheck, MaxDiagnostics) {
    ScratchDir dir;
    std::string source;
    for (int i = 0; i < 1500; ++i) source += "A01+S: \"1\"\n";
    source += "FOO\n";
    write_file(dir.file("many.kts"), source);
    const auto lines = [](const std::string& s) {
        return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
    };
    // 1499 repeated assignments with a note each, the unknown command, and the modifier
    // text of the line that stays.
    RunResult r = ktbc(dir, {"--check", "many.kts"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(lines(r.err), 2001);
    EXPECT_TRUE(
        r.err.ends_with("many.kts:1002:1: note: 501 more diagnostics from here on not "
                        "shown (--max-diagnostics=1000) [ktbc]\n"));
    r = ktbc(dir, {"--check", "--max-diagnostics=1", "many.kts", "many.kts"});
    EXPECT_EQ(r.exit_code, 1);
    const std::string one =
        "many.kts:2:1: warning: multiple keyassignment (first on line 1) [duplicate-level]\n"
        "many.kts:1:1: note: first assignment of this key and level [duplicate-level]\n"
        "many.kts:3:1: note: 1500 more diagnostics from here on not shown "
        "(--max-diagnostics=1) [ktbc]\n";
    EXPECT_EQ(r.err, one + one);
    r = ktbc(dir, {"--check", "--max-diagnostics", "0", "--format=json", "many.kts"});
    EXPECT_EQ(lines(r.out), 1499 * 2 + 2);
}

// The diagnostics are written as they are found: checking 200,000 faulty lines takes no
// more memory in any form than checking a few.
TEST(KtbcCheck, MemoryDoesNotGrowWithTheDiagnostics) {
    ScratchDir dir;
    std::string source;
    for (int i = 0; i < 200000; ++i) source += i % 2 ? "FOO\n" : "A01+S: \"1\"\n";
    write_file(dir.file("big.kts"), source);
    source = std::string();
    for (const char* format : {"text", "json", "sarif"}) {
        SCOPED_TRACE(format);
        const std::string out = dir.file("out");
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            const std::string form = std::string("--format=") + format;
            const std::string prog = program("ktbc");
            ::execl(prog.c_str(), prog.c_str(), "--check", "--max-diagnostics=0", form.c_str(),
                    dir.file("big.kts").c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        struct rusage usage {};
        ASSERT_EQ(::wait4(pid, &status, 0, &usage), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
        // Every diagnostic was written: 100,000 errors, 99,999 repeated assignments.
        // (Its size only: a forked child starts with this process's pages.)
        const auto written = std::filesystem::file_size(out);
        EXPECT_GT(written, 10'000'000u);
        std::printf("  --format=%s: %ju bytes written, max RSS %ld kB\n", format,
                    static_cast<uintmax_t>(written), usage.ru_maxrss);
#ifndef __SANITIZE_ADDRESS__  // the sanitizer's own memory does not count
        EXPECT_LT(usage.ru_maxrss, 32 * 1024);
#endif
    }
}

TEST(KtbcStrict, NoImageAfterErrors) {
    ScratchDir dir;
    // Clean: the image and the output of a plain ktbc run.
    write_file(dir.file("t.kts"), kClean);
    RunResult plain = ktbc(dir, {"t.kts"});
    const auto plain_image = read_file(dir.file("t.ktb"));
    std::filesystem::remove(dir.file("t.ktb"));
    RunResult strict = ktbc(dir, {"--strict", "t.kts"});
    EXPECT_EQ(strict.exit_code, 0);
    EXPECT_EQ(strict.out, plain.out);
    EXPECT_EQ(read_file(dir.file("t.ktb")), plain_image);

    // Errors: exit 1, the existing image stays as it was.
    write_file(dir.file("t.kts"), kError);
    strict = ktbc(dir, {"--strict", "t.kts"});
    EXPECT_EQ(strict.exit_code, 1);
    EXPECT_EQ(strict.out, std::string(kBanner) +
                              "ERROR (line 2): 'FOO' unknown command\n1 error(s)\n"
                              "FATAL: errors reported, no ktb-file written\n");
    EXPECT_EQ(read_file(dir.file("t.ktb")), plain_image);
    // Warnings alone do not stop it; plain ktbc still writes after errors.
    write_file(dir.file("t.kts"), "A01: \"a\"\nA01: \"b\"\n");
    EXPECT_EQ(ktbc(dir, {"--strict", "t.kts"}).exit_code, 0);
    EXPECT_NE(read_file(dir.file("t.ktb")), plain_image);
    write_file(dir.file("t.kts"), kError);
    EXPECT_EQ(ktbc(dir, {"t.kts"}).exit_code, 0);
    // No file or two: ktbc's own usage.
    EXPECT_EQ(ktbc(dir, {"--strict"}).exit_code, 1);
}

TEST(KtbcCheck, ListRulesNamesEveryRule) {
    ScratchDir dir;
    const RunResult r = ktbc(dir, {"--list-rules"});
    EXPECT_EQ(r.exit_code, 0);
    for (const char* rule : {"unknown-command", "too-long", "duplicate-level", "modifier-text",
                             "position-model", "level-mask", "bytes-only", "table-size",
                             "hotkey-conflict", "string-length", "unknown-rule"})
        EXPECT_NE(r.out.find(std::string("  ") + rule + " "), std::string::npos) << rule;
}

// Runs a Python check over a file; returns its exit code (0: valid) and prints its complaint.
int python_check(const ScratchDir& dir, const std::string& script, const std::string& file) {
    const RunResult r = run("/usr/bin/python3", {script, file}, dir.path);
    EXPECT_EQ(r.err, "");
    return r.exit_code;
}

// A source with an error, a warning with a note, and a CP437 character in a quoted message.
constexpr const char* kMixed = "FOO\nA01: \"\x84{XYZ}\"\nA02: \"a\"\nA02: \"b\"\n";

TEST(KtbcCheck, JsonLinesValidate) {
    ScratchDir dir;
    write_file(dir.file("a b.kts"), kMixed);
    const RunResult r = ktbc(dir, {"--check", "--format=json", "a b.kts"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "");
    write_file(dir.file("out.jsonl"), r.out);
    EXPECT_EQ(python_check(dir, std::string(KTB_SOURCE_DIR) + "/tests/check_json.py", "out.jsonl"),
              0)
        << r.out;
    // The quoted source text is code page 437: \x84 is U+00E4.
    EXPECT_NE(r.out.find("{\"file\":\"a b.kts\",\"line\":2,\"column\":6,\"severity\":\"error\","
                         "\"rule\":\"string-conversion\",\"message\":\"'\xC3\xA4{XYZ}' "
                         "stringconversion\"}\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\"line\":3,\"column\":1,\"severity\":\"note\",\"rule\":"
                         "\"duplicate-level\",\"message\":\"first assignment of this key and "
                         "level\"}\n"),
              std::string::npos)
        << r.out;
}

TEST(KtbcCheck, SarifValidates) {
    ScratchDir dir;
    write_file(dir.file("a b.kts"), kMixed);
    write_file(dir.file("clean.kts"), kClean);
    const RunResult r =
        ktbc(dir, {"--check", "--format=sarif", "--werror", "a b.kts", "clean.kts"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "");
    write_file(dir.file("out.sarif"), r.out);
    EXPECT_EQ(python_check(dir, std::string(KTB_SOURCE_DIR) + "/tests/check_sarif.py", "out.sarif"),
              0)
        << r.out;
    EXPECT_NE(r.out.find("\"uri\":\"a%20b.kts\""), std::string::npos);
    // With no files checked cleanly, the log still holds its run and no results.
    const RunResult empty = ktbc(dir, {"--check", "--format=sarif", "clean.kts"});
    EXPECT_EQ(empty.exit_code, 0);
    write_file(dir.file("empty.sarif"), empty.out);
    EXPECT_EQ(
        python_check(dir, std::string(KTB_SOURCE_DIR) + "/tests/check_sarif.py", "empty.sarif"), 0);
    EXPECT_NE(empty.out.find("\"results\":[]"), std::string::npos);
    // A file that cannot be read fails the run's invocation.
    const RunResult missing = ktbc(dir, {"--check", "--format=sarif", "missing.kts", "clean.kts"});
    EXPECT_EQ(missing.exit_code, 2);
    EXPECT_EQ(missing.err, "ktbc: cannot read 'missing.kts': No such file or directory\n");
    write_file(dir.file("missing.sarif"), missing.out);
    EXPECT_EQ(
        python_check(dir, std::string(KTB_SOURCE_DIR) + "/tests/check_sarif.py", "missing.sarif"),
        0);
    EXPECT_NE(missing.out.find("\"executionSuccessful\":false,\"toolExecutionNotifications\":[{"
                               "\"level\":\"error\",\"message\":{\"text\":\"cannot read "
                               "'missing.kts': No such file or directory\"}}]"),
              std::string::npos)
        << missing.out;
}

TEST(KtbcCheck, ExamplesHaveNoErrors) {
    std::vector<std::string> args = {"--check"};
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(KTB_SOURCE_DIR) + "/examples"))
        if (entry.path().extension() == ".kts") args.push_back(entry.path().string());
    ASSERT_GT(args.size(), 5u);
    ScratchDir dir;
    const RunResult r = ktbc(dir, args);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err.find(": error:"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace ktbc_test
