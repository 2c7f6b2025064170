/*
 * Drives the printer through real files and commands chosen with KTBPRN and checks what they
 * received. A test's files live in a temporary directory of its own. print() opens, writes and
 * closes in one go; reading the result back is sound only after that, when the data is flushed and
 * the command has been waited for. KTBPRN and PATH belong to the whole process, so teardown clears
 * the one and restores the other.
 */
#include "platform/printer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class PrinterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/printer_test_XXXXXX";
        dir = mkdtemp(pattern);
        const char* path = std::getenv("PATH");
        saved_path = path ? path : "";
    }
    void TearDown() override {
        unsetenv("KTBPRN");
        setenv("PATH", saved_path.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string read(const std::string& name) {
        std::ifstream in(dir + "/" + name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool print(const char* text) {
        platform::PrinterStream p;
        if (!platform::open_printer(p)) return false;
        std::fputs(text, p.stream);
        // A failing command shows up only here, since opening succeeds once it has started.
        return platform::close_printer(p) == 0;
    }
    std::string dir, saved_path;
};

TEST_F(PrinterTest, FileTargetIsAppendedTo) {
    setenv("KTBPRN", (dir + "/prn.txt").c_str(), 1);
    ASSERT_TRUE(print("one\n"));
    ASSERT_TRUE(print("two\n"));
    EXPECT_EQ(read("prn.txt"), "one\ntwo\n");
}

TEST_F(PrinterTest, CommandsReceiveThePrint) {
    // Plain words run without a shell; shell syntax in KTBPRN itself runs through sh.
    setenv("KTBPRN", ("|tee " + dir + "/words.txt").c_str(), 1);
    ASSERT_TRUE(print("page\f"));
    EXPECT_EQ(read("words.txt"), "page\f");
    setenv("KTBPRN", ("|cat > " + dir + "/shell.txt").c_str(), 1);
    ASSERT_TRUE(print("x\n"));
    EXPECT_EQ(read("shell.txt"), "x\n");
}

TEST_F(PrinterTest, FailuresAreReported) {
    setenv("KTBPRN", "|false", 1);
    EXPECT_FALSE(print("lost"));  // the command failed: reported when it is closed
    setenv("KTBPRN", "|no-such-printer-command", 1);
    platform::PrinterStream p;
    EXPECT_FALSE(platform::open_printer(p));
    setenv("KTBPRN", (dir + "/missing/prn.txt").c_str(), 1);
    EXPECT_FALSE(platform::open_printer(p));
    // A command that stops reading early does not end the program.
    setenv("KTBPRN", "|true", 1);
    ASSERT_TRUE(platform::open_printer(p));
    // 20000 lines of 20 bytes are 400000 bytes, more than a default Linux pipe of 64 KiB holds, so
    // writing must run into the closed pipe.
    for (int i = 0; i < 20000; ++i) std::fputs("a long listing line\n", p.stream);
    EXPECT_NE(platform::close_printer(p), 0);
    unsetenv("KTBPRN");
    // The temporary directory becomes the whole PATH, so an installed lp is not found.
    setenv("PATH", dir.c_str(), 1);  // no lp
    EXPECT_EQ(platform::printer_target(), "");
    EXPECT_FALSE(platform::open_printer(p));
    EXPECT_EQ(errno, ENODEV);
}

}  // namespace
