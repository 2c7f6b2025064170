// End-to-end: saves killed with SIGKILL at random points (KTBINFO -s saves as the editor does).
// The file is always the old or the new table, and the next save removes what a killed one
// left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Starts KTBINFO -s IN OUT; returns its process id.
pid_t start_save(const std::string& in, const std::string& out) {
    const char* bin = std::getenv("KTB_BIN");
    const std::string exe = std::string(bin ? bin : "bin") + "/KTBINFO";
    std::vector<char*> argv{const_cast<char*>(exe.c_str()), const_cast<char*>("-s"),
                            const_cast<char*>(in.c_str()), const_cast<char*>(out.c_str()), nullptr};
    pid_t pid = -1;
    posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ);
    return pid;
}

int wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// The temporary files beside T.KTB.
int temporaries(const std::string& dir) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().rfind(".T.KTB.tmp", 0) == 0) ++n;
    return n;
}

TEST(SaveKill, AKilledSaveLeavesTheOldOrTheNewTableAndTheNextSaveCleansUp) {
    e2e::TempDir dir;
    // Two different tables in the editor's own layout, so a save gives them back unchanged.
    const std::string a = dir.file("A.KTB"), b = dir.file("B.KTB"), t = dir.file("T.KTB");
    ASSERT_EQ(e2e::run("KTBINFO", {"-n", "1", a}).exit_code, 0);
    ASSERT_EQ(e2e::run("KTBINFO", {"-n", "4", b}).exit_code, 0);
    const std::vector<uint8_t> tables[2] = {e2e::read_bytes(a), e2e::read_bytes(b)};
    ASSERT_NE(tables[0], tables[1]);
    ASSERT_EQ(e2e::run("KTBINFO", {"-s", a, t}).exit_code, 0);
    ASSERT_EQ(e2e::read_bytes(t), tables[0]);

    // How long a whole save takes: the kills fall anywhere from the start to a bit beyond.
    auto longest = Clock::duration::zero();
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        ASSERT_EQ(wait_for(start_save(a, t)), 0);
        longest = std::max(longest, Clock::now() - start);
    }
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(longest * 5 / 4);

    std::mt19937 random(20270103);
    std::uniform_int_distribution<long> delay(0, span.count());
    int in_place = 0;  // the table T.KTB holds
    int left_behind = 0, old_kept = 0;
    for (int i = 0; i < 100; ++i) {
        const int next = 1 - in_place;
        const pid_t pid = start_save(next ? b : a, t);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(pid, SIGKILL);
        wait_for(pid);
        const std::vector<uint8_t> now = e2e::read_bytes(t);
        ASSERT_TRUE(now == tables[in_place] || now == tables[next]) << "kill " << i;
        if (now == tables[in_place]) ++old_kept;
        left_behind += temporaries(dir.path()) > 0 ? 1 : 0;

        // The next save completes and leaves no temporary file, also none of the killed one.
        ASSERT_EQ(wait_for(start_save(now == tables[0] ? b : a, t)), 0);
        in_place = now == tables[0] ? 1 : 0;
        ASSERT_EQ(e2e::read_bytes(t), tables[in_place]);
        ASSERT_EQ(temporaries(dir.path()), 0) << "after kill " << i;
    }
    std::printf("100 kills within %ld us: %d left the old table, %d a temporary file\n",
                static_cast<long>(span.count()), old_kept, left_behind);
}

}  // namespace
