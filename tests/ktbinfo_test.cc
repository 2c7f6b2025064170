/*
 * Runs the KTBINFO program end to end on files in a temporary directory and checks its exit code,
 * its two output streams and the files it leaves behind. Key-table images come from TestImage,
 * where bytes, entries, records and blocks are set by hand, or from the tool's own -n mode. Exit
 * code 1 is expected for files that cannot be read or written, 2 for arguments that cannot be
 * carried out.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "testing/test_image.h"

namespace {

using e2e::run;

// Settings get values that differ from one another, so a field read from the wrong place shows up
// in the text. Comparing the whole output also fixes the order of its lines.
TEST(Ktbinfo, PrintsWhatTheEditorLoads) {
    TestImage img;
    // One byte holds three settings: the high nibble 1 prints as language 1, bit 08h as shift and
    // the low bits as interface 2.
    img.b[4] = 0x1A;  // RS232, shift lock, GR
    img.b[5] = 0xF2;
    // Bytes 292 to 295 become 11 22 33 44, the sound line; 296 to 301 become 01 to 06, three for
    // each hotkey line.
    for (int i = 0; i < 10; ++i)
        img.b[292 + i] = static_cast<uint8_t>(i < 4 ? 0x11 * (i + 1) : i - 3);
    // An entry need not lead to a record: 9D is 1D with the high bit set, and is expected to print
    // as E0 1D.
    img.entry(0, 0x9D);
    const int normal = img.record(0, 0x00, 0x8E, 0x01, {0x1E});
    const int shift = img.record(0, 0x02, 0x8E, 0x03, {0x2A, 0x1E});
    // Ties the second record to the first, since entry 3 is given only the first. Both must be
    // listed for key 3, the 02 record ahead of the 00 one.
    img.set16(normal, shift);
    img.entry(3, normal);
    img.entry(129, img.record(0, 0x00, 0x00, 0x40, {'A'}));
    // Each call takes what the previous one returned, and -1 begins the chain. The four model
    // bytes print as model 4, device-mode 1234 (low byte first) and slow-output 25.
    int b = img.block(-1, image::kBlockModel, {4, 0x34, 0x12, 0x25});
    b = img.block(b, image::kBlockTypematic, {0x40});
    b = img.block(b, image::kBlockBadRead, {'E', 0});
    img.block(b, image::kBlockAsciiConversion, {'a', 0x01, 0x1E});
    ASSERT_EQ(img.b.size(), 352u);
    e2e::TempDir dir;
    e2e::write_bytes(dir.file("table.ktb"), img.b);

    // The upper-cased name still finds the file.
    e2e::RunResult r = run("KTBINFO", {dir.file("TABLE.KTB")});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "size 352\n"
              "language 1 GR shift\n"
              "interface 2\n"
              "serial F2\n"
              "model 4 Elm\n"
              "expert 0\n"
              "sound 11 22 33 44\n"
              "hotkey0 01 02 03\n"
              "hotkey1 04 05 06\n"
              "device-mode 1234\n"
              "slow-output 25\n"
              "typematic 40\n"
              "intinit\n"
              "extinit\n"
              "badread 45\n"
              "ascii-conversion 61 01 1E\n"
              "key 0 00 00 1B E0 1D | {RCtrl}\n"
              "key 3 02 8E 03 2A 1E | {\\x2A}{\\x1E}\n"
              "key 3 00 8E 01 1E | a\n"
              "key 129 00 00 40 41 | A\n");
}

// The text after each key line follows the loaded language: the acute dead key and 'e' read
// as one accented letter on GR and as two keys on US.
TEST(Ktbinfo, ShowsContentsAsTextInTheLoadedLanguage) {
    // The config value goes into byte 4 of the image; the wanted line ends in its newline, so
    // extra text after the last character fails.
    struct Case {
        uint8_t config;
        const char* want;
    } cases[] = {{0x00, "key 2 00 8E 01 0D 8D 12 92 | =e\n"},
                 {0x10, "key 2 00 8E 01 0D 8D 12 92 | \x82\n"}};
    ::setenv("LC_ALL", "C", 1);  // the code page's own bytes (UTF-8 in a UTF-8 locale)
    for (const Case& c : cases) {
        TestImage img;
        img.b[4] = c.config;
        img.entry(2, img.record(0, 0x00, 0x8E, 0x01, {0x0D, 0x8D, 0x12, 0x92}));
        // A literal brace is doubled to {{ because a single one opens a name such as {CR}.
        img.entry(7, img.record(0, 0x00, 0x8E, 0x40, {'x', 0x0D, '{'}));
        e2e::TempDir dir;
        e2e::write_bytes(dir.file("t.ktb"), img.b);
        const e2e::RunResult r = run("KTBINFO", {dir.file("t.ktb")});
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_NE(r.out.find(c.want), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("key 7 00 8E 40 78 0D 7B | x{CR}{{\n"), std::string::npos) << r.out;
    }
    ::setenv("LC_ALL", "C.UTF-8", 1);
    // The GR record again, now under a UTF-8 locale: the letter that was the single byte 82 must
    // become the two bytes C3 A9. The locale is set before run() so that the tool finds it in its
    // environment.
    e2e::TempDir dir;
    TestImage img;
    img.b[4] = 0x10;
    img.entry(2, img.record(0, 0x00, 0x8E, 0x01, {0x0D, 0x8D, 0x12, 0x92}));
    e2e::write_bytes(dir.file("t.ktb"), img.b);
    EXPECT_NE(run("KTBINFO", {dir.file("t.ktb")}).out.find("| \xC3\xA9\n"), std::string::npos);
    ::unsetenv("LC_ALL");
}

TEST(Ktbinfo, ReadsAtMost8192Bytes) {
    TestImage img;
    img.b.resize(9000, 0);
    e2e::TempDir dir;
    e2e::write_bytes(dir.file("big.ktb"), img.b);
    e2e::RunResult r = run("KTBINFO", {dir.file("big.ktb")});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "size 8192");
    // An overlong file is cut, not refused: the settings still print after the size line. Without
    // a model block, device-mode is expected as 00BF.
    EXPECT_NE(r.out.find("\nexpert 0\n"), std::string::npos);
    EXPECT_NE(r.out.find("\ndevice-mode 00BF\n"), std::string::npos);  // no block chain
}

TEST(Ktbinfo, NewTablesHaveTheirSizesAndSaveBackIdentically) {
    struct Case {
        int model;
        size_t size;
    } cases[] = {{0, 312}, {1, 312}, {2, 1362}, {3, 387}, {4, 312},
                 {5, 312}, {6, 312}, {7, 772},  {8, 312}, {9, 772}};
    e2e::TempDir dir;
    for (const Case& c : cases) {
        const std::string made = dir.file("new" + std::to_string(c.model) + ".ktb");
        const std::string saved = dir.file("saved" + std::to_string(c.model) + ".ktb");
        // A failure has to stop the test here, because the lines below index from the end of the
        // file this run should have written.
        ASSERT_EQ(run("KTBINFO", {"-n", std::to_string(c.model), made}).exit_code, 0);
        const std::vector<uint8_t> image = e2e::read_bytes(made);
        EXPECT_EQ(image.size(), c.size) << c.model;
        // The block's data is four bytes with the model first, like the {4, 0x34, 0x12, 0x25} of
        // the first test. In a 312-byte table that is byte 308.
        EXPECT_EQ(image[image.size() - 4], c.model);  // block 1, the last one, keeps the model
        ASSERT_EQ(run("KTBINFO", {"-s", made, saved}).exit_code, 0);
        EXPECT_EQ(e2e::read_bytes(saved), image) << c.model;
    }
}

TEST(Ktbinfo, SaveReplacesAnExistingFile) {
    e2e::TempDir dir;
    ASSERT_EQ(run("KTBINFO", {"-n", "3", dir.file("in.ktb")}).exit_code, 0);
    // The old file has 5000 bytes and the new table 387, so a save that did not truncate would
    // leave a tail of AA.
    e2e::write_bytes(dir.file("out.ktb"), std::vector<uint8_t>(5000, 0xAA));
    // Also covers the /S spelling of -s and an upper-cased name that must reach the existing
    // out.ktb.
    ASSERT_EQ(run("KTBINFO", {"/S", dir.file("in.ktb"), dir.file("OUT.KTB")}).exit_code, 0);
    EXPECT_EQ(e2e::read_bytes(dir.file("out.ktb")), e2e::read_bytes(dir.file("in.ktb")));
}

TEST(Ktbinfo, ListWritesTheKtsListing) {
    e2e::TempDir dir;
    ASSERT_EQ(run("KTBINFO", {"-n", "1", dir.file("new.ktb")}).exit_code, 0);
    e2e::RunResult r = run("KTBINFO", {"-l", dir.file("new.ktb"), dir.file("NEW.KTS")});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
    const std::vector<uint8_t> b = e2e::read_bytes(dir.file("NEW.KTS"));
    const std::string kts(b.begin(), b.end());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(kts.rfind("! " + dir.file("new.ktb") + "\n!\n! Keyboard setup:\n!\n", 0), 0u);
    EXPECT_NE(kts.find("\nTYPE BIR\n"), std::string::npos);
    // What the listing cannot state is counted on the error output.
    TestImage img;
    img.b[292] = 0x55;  // the compiler's own sound: no SOUND statement needed
    img.b[293] = 0x02;
    img.b[294] = 0xFF;
    img.b[295] = 0x14;
    img.entry(0, img.record(0, 0x00, 0x8E, 0x80, {0x1E, 0x9E}));  // attribute 80h
    e2e::write_bytes(dir.file("odd.ktb"), img.b);
    r = run("KTBINFO", {"-l", dir.file("odd.ktb"), dir.file("odd.kts")});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err,
              "KTBINFO: 1 record or setting could not be listed exactly (see the ! comments)\n");
    // A failed load must not leave an empty listing behind.
    r = run("KTBINFO", {"-l", dir.file("missing.ktb"), dir.file("x.kts")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.kts")));
}

TEST(Ktbinfo, FileErrorsNameTheFileAndTheReason) {
    e2e::TempDir dir;
    const std::string missing = dir.file("missing.ktb");
    e2e::RunResult r = run("KTBINFO", {missing});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "KTBINFO: " + missing + ": No such file or directory\n");

    r = run("KTBINFO", {"-s", missing, dir.file("out.ktb")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "KTBINFO: " + missing + ": No such file or directory\n");

    // An empty file and one that is no image (a source, say) are refused as the editor's Open
    // refuses them, and nothing is saved from them.
    e2e::write_bytes(dir.file("empty.ktb"), {});
    e2e::write_bytes(dir.file("table.kts"), {'T', 'Y', 'P', 'E', ' ', 'B', 'I', 'R', '\n'});
    const struct {
        const char* name;
        const char* reason;
    } refused[] = {{"empty.ktb", "the file is empty"}, {"table.kts", "not a key-table file"}};
    // Each bad file is tried with plain printing and with -s, and both must give the same reason.
    for (const auto& c : refused) {
        const std::string in = dir.file(c.name);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{in},
              std::vector<std::string>{"-s", in, dir.file("o.ktb")}}) {
            r = run("KTBINFO", args);
            EXPECT_EQ(r.exit_code, 1) << c.name;
            EXPECT_EQ(r.out, "") << c.name;
            EXPECT_EQ(r.err, "KTBINFO: " + in + ": " + c.reason + "\n");
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("o.ktb")));

    const std::string unwritable = dir.file("no/such/dir.ktb");
    r = run("KTBINFO", {"-n", "1", unwritable});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "KTBINFO: " + unwritable + ": No such file or directory\n");
}

// Legend sheets of several pages: a file gets its pages beside it; the standard output, a
// device or a link to one takes a single page, so the rest is refused and nothing is created.
TEST(Ktbinfo, LegendPagesGoOnlyToFiles) {
    e2e::TempDir dir;
    const std::string src = "A01: \"a\"\nA02: \"b\"\nA03: \"c\"\nA04: \"d\"\nA05: \"e\"\n";
    e2e::write_bytes(dir.file("t.kts"), {src.begin(), src.end()});
    const std::vector<std::string> big = {"--key-mm", "100"};
    // An empty name leaves the output argument out altogether, which is a different case from
    // passing "-".
    auto legends = [&](const std::string& out) {
        std::vector<std::string> args = {"--legends", dir.file("t.kts")};
        if (!out.empty()) args.push_back(out);
        args.insert(args.end(), big.begin(), big.end());
        return run("KTBINFO", args);
    };
    e2e::RunResult r = legends(dir.file("caps.svg"));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, dir.file("caps.svg") + "\n" + dir.file("caps-2.svg") + "\n" +
                         dir.file("caps-3.svg") + "\n");

    // Pages beside a device would land in /dev: it is reached through a link here.
    std::filesystem::create_symlink("/dev/null", dir.file("null.svg"));
    // Nothing reads this fifo, so an ordinary open for writing would block; the refusal has to
    // come before that.
    ASSERT_EQ(::mkfifo(dir.file("fifo.svg").c_str(), 0600), 0);
    for (const std::string& out :
         {std::string(), std::string("-"), dir.file("null.svg"), dir.file("fifo.svg")}) {
        SCOPED_TRACE(out);
        r = legends(out);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "KTBINFO: the sheets take 3 pages: name an output file\n");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("null-2.svg")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("fifo-2.svg")));
}

TEST(Ktbinfo, BadArgumentsPrintTheUsage) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"-s", "a"},
        {"-n", "10", "x"},
        {"-n", "x", "y"},
        {"-n", "", "y"},
        {"-x", "a", "b"},
        {"a", "b"},
        {"-s"},
        {"-n", "1", "a", "b"},
        {"-l", "a"},
    };
    for (const auto& args : cases) {
        e2e::RunResult r = run("KTBINFO", args);
        EXPECT_EQ(r.exit_code, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(r.err.rfind("Usage: KTBINFO", 0), 0u) << ::testing::PrintToString(args);
        // The first newline is also the last character, so the usage is one line. Empty text would
        // pass too, both sides being npos, which is why the prefix check above is needed.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1);
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
