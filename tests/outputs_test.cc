// End-to-end: "-" names standard output wherever a program names an output file, the
// messages then keep off it; an output that is the program's input is refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools_harness.h"

namespace tools_e2e {
namespace {

std::string text(const std::vector<uint8_t>& b) {
    return {b.begin(), b.end()};
}

TEST(Outputs, DashIsStandardOutput) {
    Scratch dir;
    const auto table = image(1024, 5);
    write_file(dir.file("T.KTB"), table);
    Keyboard kb({"--image", dir.file("T.KTB")});
    ASSERT_FALSE(kb.path().empty());

    // KTBREAD and KBREAD: the image on standard output, the progress on the error output.
    for (const char* tool : {"KTBREAD", "KBREAD"}) {
        SCOPED_TRACE(tool);
        const Result r = run(tool, {"-"}, kb.path(), dir.path());
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, text(table));
        EXPECT_NE(r.err.find("Uploading"), std::string::npos) << r.err;
    }
    // KTBINFO -s and -l, ktbc --decompile -o.
    const Result saved = run("KTBINFO", {"-s", "T.KTB", "-"}, "", dir.path());
    EXPECT_EQ(saved.exit_code, 0) << saved.err;
    EXPECT_EQ(saved.out.substr(0, 4), "Halv");
    const Result listed = run("KTBINFO", {"-l", "T.KTB", "-"}, "", dir.path());
    EXPECT_EQ(listed.exit_code, 0) << listed.err;
    EXPECT_NE(listed.out.find("TYPE"), std::string::npos);
    const std::string kts = "TYPE FIR\n";
    write_file(dir.file("S.kts"), std::vector<uint8_t>(kts.begin(), kts.end()));
    ASSERT_EQ(run("ktbc", {"S.kts"}, "", dir.path()).exit_code, 0);
    const auto compiled = read_file(dir.file("S.ktb"));
    const Result source = run("ktbc", {"--decompile", "S.ktb", "-o", "-"}, "", dir.path());
    EXPECT_EQ(source.exit_code, 0) << source.err;
    EXPECT_NE(source.out.find("TYPE"), std::string::npos);

    // Writing over the input is refused and leaves it.
    const Result same = run("KTBINFO", {"-s", "T.KTB", "t.ktb"}, "", dir.path());
    EXPECT_NE(same.exit_code, 0);
    EXPECT_NE(same.err.find("the output is the same file as the input"), std::string::npos)
        << same.err;
    EXPECT_EQ(read_file(dir.file("T.KTB")), table);
    const Result over = run("ktbc", {"--decompile", "S.ktb", "-o", "s.KTB"}, "", dir.path());
    EXPECT_EQ(over.exit_code, 2);
    EXPECT_NE(over.err.find("the output is the same file as the input"), std::string::npos);
    EXPECT_EQ(read_file(dir.file("S.ktb")), compiled);
}

// A FIFO named as the upload's file is written through like a pipe: the tool neither reads
// it as an old table (it would wait for ever on its own FIFO) nor replaces it.
TEST(Outputs, FifoGetsTheUpload) {
    Scratch dir;
    const auto table = image(1024, 5);
    write_file(dir.file("T.KTB"), table);
    Keyboard kb({"--image", dir.file("T.KTB")});
    ASSERT_FALSE(kb.path().empty());
    const std::string fifo = dir.file("P.KTB");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const char* tool : {"KTBREAD", "KBREAD"}) {
        SCOPED_TRACE(tool);
        // The reader is there before the tool opens the FIFO; the table fits in the pipe.
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        // Killed after 30 s at most.
        const Result r =
            run_signalled(tool, {"P.KTB"}, kb.path(), dir.path(), SIGKILL, kb, SIZE_MAX);
        std::vector<uint8_t> got(table.size() + 16);
        const ssize_t n = ::read(reader, got.data(), got.size());
        ::close(reader);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        got.resize(n > 0 ? n : 0);
        EXPECT_EQ(got, table);
        struct stat st {};
        ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
}

}  // namespace
}  // namespace tools_e2e
