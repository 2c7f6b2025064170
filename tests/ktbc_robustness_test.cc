// Sources that must neither crash nor hang ktbc: binary data, a 100 MB source, very long
// lines, strings left open at the end of the file and random token soup. Every run must end
// with a consistent error total and a well-formed image.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>

#include "ktbc_harness.h"

namespace ktbc_test {
namespace {

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A finished run: exit 0, an error total that matches the ERROR lines, "OK" last, and an image
// whose size field is its length.
void expect_sound_run(const ScratchDir& dir, const RunResult& r, const std::string& image_name) {
    ASSERT_EQ(r.exit_code, 0) << r.out.substr(0, 2000);
    EXPECT_EQ(r.err, "");
    const size_t errors = count(r.out, "\nERROR (line ");
    if (errors > 0) {
        EXPECT_NE(r.out.find("\n" + std::to_string(errors) + " error(s)\nOK\n"), std::string::npos);
    }
    EXPECT_TRUE(r.out.ends_with("OK\n"));
    std::optional<std::string> img = read_file(dir.file(image_name));
    ASSERT_TRUE(img.has_value());
    ASSERT_GE(img->size(), 317u);
    EXPECT_LE(img->size(), 8000u);
    EXPECT_EQ(img->substr(0, 4), "Halv");
    Bytes b(img->begin(), img->end());
    EXPECT_EQ(get16(b, 6), img->size());
}

TEST(KtbcRobustness, BinaryFile) {
    std::mt19937 rng(7);
    std::string source(2 << 20, '\0');
    for (char& ch : source) ch = static_cast<char>(rng());
    ScratchDir dir;
    RunResult r = compile(dir, source);
    expect_sound_run(dir, r, "T.ktb");
}

TEST(KtbcRobustness, VeryLongLinesAndOpenStrings) {
    const std::string long_text(100000, 'x');
    const std::vector<std::string> sources = {
        "TYPE " + long_text + "\nA01: \"a\"\n",
        "A01: \"" + long_text + "\"\nA02: \"b\"\n",
        "MSR \"" + long_text,
        "A01: \"abc",
        "A01/C: \"abc\\",
        "PORT 96,\"^",
        "MSR N1,\"abc",
        "HK0: \"",
        std::string(100000, '!') + "\nFOO",
        std::string(100000, '"'),
        std::string(100000, ','),
        "MOD " + std::string(100000, '+'),
    };
    ScratchDir dir;
    for (const std::string& s : sources) {
        SCOPED_TRACE(s.substr(0, 40));
        RunResult r = compile(dir, s);
        expect_sound_run(dir, r, "T.ktb");
    }
}

// Lines assembled from pieces of the language, in random order and mix.
TEST(KtbcRobustness, RandomTokenSoup) {
    const std::vector<std::string> words = {"TYPE", "LANG", "INTER",    "SOUND",   "SNDK", "SNDA",
                                            "BASE", "DEF",  "HK0",      "HK1",     "MOD",  "RATE",
                                            "MSR",  "PORT", "A01",      "H16",     "M1H",  "KLT",
                                            "C07",  "Z99",  "TYPE CED", "TYPE FIR"};
    const std::vector<std::string> pieces = {
        "\"",    "a",       "{",  "}",   "+",  "-",    "/",  ":",     ",",           "#",
        "%",     "H",       "Z",  "0FF", "1C", "65",   "\\", "\\x",   "^",           "{CTRL+",
        "{ALT1", "{SHIFT}", "/S", "/C",  "/M", "+S",   "-K", "GR",    "COM",         "96",
        "NRTS",  "E",       "7",  "!",   " ",  "\xE9", "{{", "{XYZ}", "\"{ENTER}\"", "BA2"};
    std::mt19937 rng(11);
    ScratchDir dir;
    for (int run = 0; run < 8; ++run) {
        std::string source;
        for (int line = 0; line < 400; ++line) {
            source += words[rng() % words.size()] + " ";
            const int n = static_cast<int>(rng() % 12);
            for (int i = 0; i < n; ++i) source += pieces[rng() % pieces.size()];
            source += rng() % 5 == 0 ? "\r\n" : "\n";
        }
        RunResult r = compile(dir, source);
        if (r.exit_code == 1 && r.out.ends_with("FATAL: ktb-file to long\n")) continue;
        expect_sound_run(dir, r, "T.ktb");
    }
}

TEST(KtbcRobustness, HundredMegabyteSourceInBoundedMemory) {
    // The source comes through a named pipe, so it never has to exist on disk.
    ScratchDir dir;
    const std::string fifo = dir.file("BIG.kts");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::signal(SIGPIPE, SIG_IGN);
    const std::string line = "A01: \"abc\" ! " + std::string(987, 'x') + "\n";  // 1000 bytes
    constexpr int kLines = 100000;
    std::thread writer([&] {
        int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        std::string chunk;
        for (int i = 0; i < 64; ++i) chunk += line;
        for (int i = 0; i < kLines / 64 + 1; ++i) {
            if (::write(fd, chunk.data(), chunk.size()) < 0) break;
        }
        ::close(fd);
    });
    RunResult r = run(program("ktbc"), {"BIG"}, dir.path, {.timeout_s = 120});
    writer.join();
    expect_sound_run(dir, r, "BIG.ktb");
    EXPECT_EQ(count(r.out, "multiple keyassignment"), (kLines / 64 + 1) * 64 - 1u);
    EXPECT_LT(r.max_rss_kb, 80 * 1024);  // far below the 100 MB of the source
}

}  // namespace
}  // namespace ktbc_test
