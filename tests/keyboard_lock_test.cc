// End-to-end: one keyboard, one tool at a time. While a download runs, a second tool is
// refused at once, naming the first one's process, and the keyboard ends with the first one's
// table. KBEMU's socket is for its owner only and a live one is never taken over.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "tools_harness.h"

namespace tools_e2e {
namespace {

TEST(KeyboardLock, SecondToolIsRefusedAtOnce) {
    Scratch dir;
    // Slow answers stretch the first download over a few seconds.
    Keyboard kb({"--slow", "2000"});
    ASSERT_FALSE(kb.path().empty());
    const auto first = image(1024, 3), second = image(1024, 7);
    write_file(dir.file("FIRST.KTB"), first);
    write_file(dir.file("SECOND.KTB"), second);

    auto running = std::async(std::launch::async,
                              [&] { return run("KBCOPY", {"first"}, kb.path(), dir.path()); });
    kb.received_at_least(20);  // the first download is under way
    const auto start = std::chrono::steady_clock::now();
    const Result refused = run("KBCOPY", {"second"}, kb.path(), dir.path());
    const auto took = std::chrono::steady_clock::now() - start;
    const Result done = running.get();

    EXPECT_NE(refused.exit_code, 0);
    EXPECT_NE(refused.err.find("the keyboard is in use by process "), std::string::npos)
        << refused.out << refused.err;
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_EQ(done.exit_code, 0) << done.out << done.err;
    const auto e = kb.eeprom();
    ASSERT_GE(e.size(), first.size());
    EXPECT_TRUE(std::equal(first.begin() + 4, first.end(), e.begin() + 4));
    // Once the first has ended, the keyboard is free again.
    EXPECT_EQ(run("KBCOPY", {"second"}, kb.path(), dir.path()).exit_code, 0);
}

TEST(KeyboardLock, KbemuSocketIsPrivateAndNotTakenOver) {
    Scratch dir;
    const std::string sock = dir.file("kb.sock");
    const mode_t old = umask(0);  // the socket's mode must not follow the umask
    KbemuProcess kb(KbemuProcess::bin_dir(), {"--socket", sock});
    umask(old);
    ASSERT_EQ(kb.path(), sock);
    struct stat st {};
    ASSERT_EQ(lstat(sock.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A second KBEMU on the same path refuses and leaves the live socket in place.
    const Result second = run("KBEMU", {"--socket", sock}, "", dir.path());
    EXPECT_EQ(second.exit_code, 1);
    EXPECT_NE(second.err.find("is served by a running KBEMU"), std::string::npos) << second.err;
    struct stat after {};
    ASSERT_EQ(lstat(sock.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, st.st_ino);
    EXPECT_EQ(run("KTBREAD", {"up"}, sock, dir.path()).exit_code, 0);

    // With a group the socket is 0660 of that group.
    const std::string grouped = dir.file("group.sock");
    KbemuProcess kb2(KbemuProcess::bin_dir(), {"--socket", grouped, "--socket-group", "0"});
    ASSERT_EQ(lstat(grouped.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0660u);

    // The EEPROM file is never the image KBEMU starts from.
    write_file(dir.file("T.KTB"), image(512));
    const Result same =
        run("KBEMU", {"--image", "T.KTB", "--eeprom", "t.ktb", "--pty"}, "", dir.path());
    EXPECT_EQ(same.exit_code, 2);
    EXPECT_EQ(read_file(dir.file("T.KTB")), image(512));
}

}  // namespace
}  // namespace tools_e2e
