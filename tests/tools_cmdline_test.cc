// End-to-end: the command lines of the transfer tools, their texts, streams and exit codes,
// with and without a keyboard attached.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tools_harness.h"

namespace tools_e2e {
namespace {

// The usage texts are compared character for character with standard error, so spacing and line
// ends count.
constexpr const char* kKbsendUsage =
    "Syntax: KBSEND  [/[?|X|W]] <P1> <P2> ...   (Pn immer HEX!)\n"
    "    /?      this Help\n"
    "    /W      send with ED commands (Windows)\n"
    "    /X      checksum testing enabled\n";
constexpr const char* kKtbreadUsage = "Syntax: KTBREAD [/[?|H]] [[/COMn:]9600,O,8,1] [filename]\n";
constexpr const char* kKbreadUsage = "Syntax: KBREAD [/[?|H]] [filename]\n";
// Printed for /? and -h. KBCOPY without arguments prints another text, which KbcopyVersionLine
// checks. The blank before the last line end belongs to the expected text.
constexpr const char* kKbcopyHelp =
    "Syntax: KBCOPY [/[?|H|X|W]] [/COMn:9600,N,8,1] [filename]\n"
    "    /? /H   this Help\n"
    "    /W      send with ED commands (Windows)\n"
    "    /X      checksum testing enabled\n"
    "    /V      show version \n";
constexpr const char* kKtbcopyUsage = "Syntax: KTBCOPY [/[?|H|X]] [/COMn:9600,N,8,1] [filename]\n";
// The answer to switches without a file name, with exit code 2; a tool started with no arguments
// at all prints its usage and exits with 1.
constexpr const char* kNoName = "Error: No filename spezified.\n";

// The version line: fixed start, the maker's notice, a line end.
bool is_version_line(const std::string& s) {
    // rfind with position 0 is a test for the start of the string. The fixed start has 15
    // characters, so a size above 16 leaves room for at least one more before the line end. The
    // last condition rejects a second line.
    return s.rfind("V2.20, 15.05.97", 0) == 0 && s.size() > 16 && s.back() == '\n' &&
           s.find('\n') == s.size() - 1;
}

// Command lines that end before any exchange: no keyboard is needed.
TEST(ToolCommandLines, UsageAndArgumentErrors) {
    struct Case {
        const char* tool;
        std::vector<std::string> args;
        std::string err;
        int exit_code;
    } cases[] = {
        {"KBSEND", {}, kKbsendUsage, 1},
        {"KBSEND", {"/?"}, kKbsendUsage, 1},
        {"KBSEND", {"/h"}, kKbsendUsage, 1},
        {"KTBREAD", {}, kKtbreadUsage, 1},
        {"KTBREAD", {"/h"}, kKtbreadUsage, 1},
        {"KTBREAD", {"x", "-h"}, kKtbreadUsage, 1},
        {"KTBREAD", {"/COM1:9600,O,8,1"}, kNoName, 2},
        {"KTBREAD", {"/COM3", "x"}, "Error: Invalid parameter 'COM3'\n", 2},
        {"KTBREAD", {"/com1:9600,S,8,1", "x"}, "Error: Invalid parameter 'com1:9600,S,8,1'\n", 2},
        {"KTBREAD",
         {"nodir/x"},
         "File 'NODIR/X.KTB' creation failed.\nNODIR/X.KTB: No such file or directory\n",
         1},
        {"KBREAD", {}, kKbreadUsage, 1},
        {"KBREAD", {"/H"}, kKbreadUsage, 1},
        {"KBCOPY", {"/?"}, kKbcopyHelp, 1},
        {"KBCOPY", {"-h"}, kKbcopyHelp, 1},
        {"KBCOPY", {"/X", "/W"}, kNoName, 2},
        {"KBCOPY", {"missing"}, "File 'MISSING.KTB' not found.\n", 1},
        {"KBCOPY", {"missing.bin"}, "File 'MISSING.BIN' not found.\n", 1},
        {"KBCOPY", {"/COM1:9600,X,8,1", "f"}, "Error: Invalid parameter 'COM1:9600,X,8,1'\n", 2},
        {"KBCOPY", {"/COM1:1000", "f"}, "Error: Invalid parameter 'COM1:1000'\n", 2},
        {"KTBCOPY", {}, kKtbcopyUsage, 1},
        {"KTBCOPY", {"/h"}, kKtbcopyUsage, 1},
        {"KTBCOPY",
         {"/V", "/W", "x"},
         "KTBCOPY: option '/V' ignored\nKTBCOPY: option '/W' ignored\nFile 'X.KTB' not found.\n",
         1},
        {"KTBCOPY", {"/X"}, kNoName, 2},
        {"KTBCOPY-LED", {}, kKtbcopyUsage, 1},
        {"KTBCOPY-LED", {"/?"}, kKtbcopyUsage, 1},
    };
    Scratch dir;
    for (const Case& c : cases) {
        const Result r = run(c.tool, c.args, "", dir.path());
        std::string line = c.tool;
        for (const auto& a : c.args) line += " " + a;
        // A port that could not be opened adds the system's reason as a second line.
        std::string err = r.err;
        if (c.exit_code == 2 && err.find('\n') + 1 < err.size()) {
            EXPECT_NE(err.find(": No such file or directory\n"), std::string::npos) << line;
            err = err.substr(0, err.find('\n') + 1);
        }
        EXPECT_EQ(err, c.err) << line;
        EXPECT_EQ(r.out, "") << line;
        EXPECT_EQ(r.exit_code, c.exit_code) << line;
    }
}

TEST(ToolCommandLines, KbcopyVersionLine) {
    Scratch dir;
    const Result bare = run("KBCOPY", {}, "", dir.path());
    // A bare KBCOPY prints this line, with KTBCOPY in it, and then its version line.
    const std::string first = "Syntax: KTBCOPY [/[?|H|X|W]] [/COMn:9600,N,8,1] [filename]\n";
    // Has to be an ASSERT: the substr that follows throws when the text is shorter than `first`.
    ASSERT_EQ(bare.err.substr(0, first.size()), first);
    EXPECT_TRUE(is_version_line(bare.err.substr(first.size()))) << bare.err;
    EXPECT_EQ(bare.exit_code, 1);
    // The version request ends the run although a file name follows. The file does not exist, and
    // a message about it would break the one-line check.
    for (const char* v : {"/V", "/v", "-v"}) {
        const Result r = run("KBCOPY", {v, "table"}, "", dir.path());
        EXPECT_TRUE(is_version_line(r.err)) << v << ": " << r.err;
        EXPECT_EQ(r.exit_code, 1);
    }
}

// The file check: more than 301 bytes and the magic; the magic is not sent.
TEST(ToolCommandLines, FileFormatCheck) {
    Keyboard kb;
    Scratch dir;
    write_file(dir.file("short.ktb"), image(301));
    auto bad = image(400);
    bad[0] = 'h';
    write_file(dir.file("bad.ktb"), bad);
    write_file(dir.file("least.ktb"), image(302));
    ASSERT_EQ(::mkdir(dir.file("dir.ktb").c_str(), 0755), 0);
    // The described message, then a line that names the file and what is wrong with it.
    const std::pair<const char*, const char*> refused[] = {
        {"short", "SHORT.KTB: 301 bytes; a key-table image holds at least 302\n"},
        {"bad", "BAD.KTB: no key-table image (it does not start with \"Halv\")\n"},
        {"dir", "DIR.KTB: Is a directory\n"},
    };
    for (const char* tool : {"KBCOPY", "KTBCOPY", "KTBCOPY-LED"}) {
        for (const auto& [name, reason] : refused) {
            const Result r = run(tool, {name}, kb.path(), dir.path());
            EXPECT_EQ(r.err, std::string("Fileformat is not correct.\n") + reason)
                << tool << " " << name;
            EXPECT_EQ(r.exit_code, 1);
        }
        const Result ok = run(tool, {"LEAST"}, kb.path(), dir.path());
        EXPECT_EQ(ok.out, download_progress(302) + "done.\n") << tool;
        EXPECT_EQ(ok.exit_code, 0);
    }
    const auto e = kb.eeprom();
    const auto least = image(302);
    ASSERT_GE(e.size(), 302u);
    EXPECT_TRUE(std::equal(least.begin() + 4, least.end(), e.begin() + 4));
}

// A serial port or cable whose device does not exist: the message and the system's reason.
TEST(ToolCommandLines, MissingDevices) {
    Scratch dir;
    write_file(dir.file("t.ktb"), image(400));
    const Result learn = run("KTBREAD", {"/COM1:?", "x"}, "", dir.path());
    EXPECT_EQ(learn.out, "\nTesting 'COM1:38400,E,8,1'\n");
    EXPECT_EQ(learn.err.substr(0, learn.err.find('\n') + 1), "Error: Invalid parameter 'COM1:?'\n");
    EXPECT_NE(learn.err.find("no-such-device: No such file or directory\n"), std::string::npos);
    EXPECT_EQ(learn.exit_code, 2);

    // Every tool says "not possible" with the device and the reason, and sends nothing: no
    // bytes counted as sent, no invalid parameter for a port that was taken.
    struct Case {
        const char* tool;
        std::vector<std::string> args;
        const char* out;
        int exit_code;
    } cases[] = {
        {"KBCOPY", {"t"}, "Downloading not possible.\n", 5},
        {"KTBCOPY", {"t"}, "Downloading not possible.\n", 5},
        {"KTBCOPY-LED", {"t"}, "Downloading not possible.\n", 5},
        {"KTBCOPY-LED", {"/COM2", "t"}, "Downloading not possible.\n", 2},
        {"KBCOPY", {"/COM1:9600,O,8,1", "t"}, "Downloading not possible.\n", 2},
        {"KTBCOPY",
         {"/S", "t"},
         "Reading the keyboard's table not possible.\n"
         "The keyboard's table could not be read: nothing written, the "
         "old table stays.\n",
         6},
        {"KTBCOPY", {"/COM1", "/S", "t"}, "Reading the keyboard's table not possible.\n", 2},
        {"KTBREAD", {"/COM1", "x"}, "Uploading not possible.\n", 2},
        {"KTBREAD", {"x"}, "Uploading not possible.\naborted after reading 0 of 0 bytes.\n", 5},
    };
    for (const Case& c : cases) {
        const Result r = run(c.tool, c.args, "", dir.path());
        std::string line = c.tool;
        for (const auto& a : c.args) line += " " + a;
        EXPECT_EQ(r.out, c.out) << line;
        EXPECT_NE(r.err.find("no-such-device: No such file or directory\n"), std::string::npos)
            << line << ": " << r.err;
        EXPECT_EQ(r.err.find("Invalid parameter"), std::string::npos) << line;
        EXPECT_EQ(r.exit_code, c.exit_code) << line;
    }

    const Result send = run("KBSEND", {"EF"}, "", dir.path());
    EXPECT_EQ(send.out, "not possible.(2)\n");
    EXPECT_NE(send.err.find("no-such-device: No such file or directory\n"), std::string::npos);
    EXPECT_EQ(send.exit_code, 2);

    const Result read = run("KBREAD", {"a"}, "", dir.path());
    EXPECT_EQ(read.out, "Uploading not possible. 1\n");
    EXPECT_EQ(read.exit_code, 5);
    EXPECT_EQ(read_file(dir.file("A.KTB")), std::vector<uint8_t>({'H', 'a', 'l', 'v'}));
}

// KBSEND: what goes to the keyboard for each form of parameter, and the replies it needs.
TEST(ToolCommandLines, KbsendBytes) {
    // Parameters are sent one by one from the left, so a bad switch after EF comes too late to
    // hold EF back; F4 then closes the exchange. 1FF keeps its low byte FF, and zz, which is no
    // hex number, repeats the EF before it. A byte that is not acknowledged goes out three times
    // before F4, as with EE. With /W, EF travels as ED 12 and 2 as ED 20, while F4 stays as it is.
    struct Case {
        std::vector<std::string> args;
        std::vector<uint8_t> sent;
        std::string out, err;
        int exit_code;
    } cases[] = {
        {{"EF", "2"}, {0xEF, 0x02}, "", "", 0},
        {{"/W", "EF", "2"}, {0xED, 0x12, 0xED, 0x20}, "", "", 0},
        {{"/w", "EC", "2", "F4"}, {0xED, 0x12, 0xED, 0x30, 0xF4}, "", "", 0},
        {{"/W", "2"}, {0xF4}, "not possible.(2)\n", "", 2},
        {{"1FF"}, {0xFF}, "", "", 0},
        {{"EF", "zz", "0xF4"}, {0xEF, 0xEF, 0xF4}, "", "", 0},
        {{"Sab"}, {0x61, 0x61, 0x61, 0xF4}, "not possible.(1)\n", "", 2},
        {{"sab"}, {0x00, 0x00, 0x00, 0xF4}, "not possible.(2)\n", "", 2},
        {{"EE"}, {0xEE, 0xEE, 0xEE, 0xF4}, "not possible.(2)\n", "", 2},
        {{"EF", "/X", "2"}, {0xEF, 0xF4}, "", "Parameter fehlerhaft.\n", 10},
        {{"EF", "-Q"}, {0xEF, 0xF4}, "", "Parameter fehlerhaft.\n", 10},
    };
    for (const Case& c : cases) {
        // A new keyboard for each case, so that its received bytes start with this command line.
        Keyboard kb;
        const Result r = run("KBSEND", c.args, kb.path(), "");
        std::string line = "KBSEND";
        for (const auto& a : c.args) line += " " + a;
        EXPECT_EQ(r.out, c.out) << line;
        EXPECT_EQ(r.err, c.err) << line;
        EXPECT_EQ(r.exit_code, c.exit_code) << line;
        EXPECT_EQ(kb.received_at_least(c.sent.size()), c.sent) << line;
    }
}

// KBSEND --firmware: the identification on the cable, on COM1 at a given or a learned format
// and in LED commands; the number alone on the standard output, the close byte at the end.
TEST(ToolCommandLines, KbsendFirmware) {
    const std::vector<uint8_t> ident = {0x0E, 0x30, 0x30, 0x30, 0x30, 0x30, 0x32, 0x30, 0x32};
    std::vector<uint8_t> plain = {0xEF};
    plain.insert(plain.end(), ident.begin(), ident.end());
    plain.push_back(0xF4);
    std::vector<uint8_t> led;
    for (uint8_t b : ident)
        led.insert(led.end(), {0xED, static_cast<uint8_t>(0x10 + (b & 0x0F)), 0xED,
                               static_cast<uint8_t>(0x20 + (b >> 4))});
    led.push_back(0xF4);
    struct Case {
        std::vector<std::string> args;
        std::vector<uint8_t> sent;  // the bytes after any learning
    } cases[] = {
        {{"--firmware"}, plain},
        {{"/COM1:38400,O,8,1", "--firmware"}, plain},
        {{"--firmware", "/com1:?"}, plain},
        {{"--firmware", "/w"}, led},
    };
    for (const Case& c : cases) {
        Keyboard kb({"--firmware", "0B3f", "--format", "38400,O,8,1"});
        const Result r = run("KBSEND", c.args, kb.path(), "");
        std::string line = "KBSEND";
        for (const auto& a : c.args) line += " " + a;
        EXPECT_EQ(r.out, "0B3F\n") << line;
        EXPECT_EQ(r.exit_code, 0) << line << ": " << r.err;
        const auto got = kb.received_ending(0xF4);
        ASSERT_GE(got.size(), c.sent.size()) << line;
        EXPECT_EQ(std::vector<uint8_t>(got.end() - c.sent.size(), got.end()), c.sent) << line;
    }
}

// KBSEND --firmware without an identification: a keyboard that refuses it, no keyboard on the
// cable or on COM1, a format the keyboard does not answer at. The message on the error output,
// nothing on the standard output, exit 3.
TEST(ToolCommandLines, KbsendFirmwareWithoutIdentification) {
    Keyboard ordinary({"--ordinary"});
    Keyboard other_format({"--format", "19200,E,8,1"});
    const struct {
        std::vector<std::string> args;
        std::string line;
        std::string reason;
    } cases[] = {
        {{"--firmware"}, ordinary.path(), ""},
        {{"--firmware"}, "", ": No such file or directory\n"},
        {{"--firmware", "/COM1"}, "", ": No such file or directory\n"},
        {{"--firmware", "/COM1:9600,O,8,1"}, other_format.path(), ""},
    };
    for (const auto& c : cases) {
        const Result r = run("KBSEND", c.args, c.line, "");
        const std::string line = "KBSEND " + c.args.back() + (c.line.empty() ? " (none)" : "");
        EXPECT_EQ(r.out, "") << line;
        EXPECT_EQ(r.exit_code, 3) << line;
        EXPECT_NE(r.err.find("No identification from the keyboard.\n"), std::string::npos)
            << line << ": " << r.err;
        if (!c.reason.empty()) {
            EXPECT_NE(r.err.find(c.reason), std::string::npos) << line;
        }
    }
}

// KBSEND --firmware takes /W and one serial port; anything else is refused before a byte is
// sent, with KBSEND's message for a wrong parameter.
TEST(ToolCommandLines, KbsendFirmwareWords) {
    const struct {
        std::vector<std::string> args;
        std::string err;
        int exit_code;
    } cases[] = {
        {{"--firmware", "EF"}, "Parameter fehlerhaft.\n", 10},
        {{"Sab", "--firmware"}, "Parameter fehlerhaft.\n", 10},
        {{"--firmware", "/X"}, "Parameter fehlerhaft.\n", 10},
        {{"--firmware", "/COM3"}, "Parameter fehlerhaft.\n", 10},
        {{"--firmware", "/COM1", "/COM2"}, "Parameter fehlerhaft.\n", 10},
        {{"--firmware", "/?"}, kKbsendUsage, 1},
    };
    Keyboard kb;
    for (const auto& c : cases) {
        const Result r = run("KBSEND", c.args, kb.path(), "");
        std::string line = "KBSEND";
        for (const auto& a : c.args) line += " " + a;
        EXPECT_EQ(r.err, c.err) << line;
        EXPECT_EQ(r.out, "") << line;
        EXPECT_EQ(r.exit_code, c.exit_code) << line;
    }
    EXPECT_TRUE(kb.received().empty());
}

// KBREAD goes strictly from left to right: uploads, then the help even after them; /@
// applies to the names after it; a name with a point anywhere gets no extension.
TEST(ToolCommandLines, KbreadOrder) {
    Scratch dir;
    const auto table = image(400);
    write_file(dir.file("t.ktb"), table);
    Keyboard kb({"--image", dir.file("t.ktb")});
    ASSERT_EQ(::mkdir(dir.file("sub.d").c_str(), 0755), 0);
    const Result r = run("KBREAD", {"./sub.d/first", "/?", "second"}, kb.path(), dir.path());
    EXPECT_EQ(r.out, kbread_progress(396) + "done.\n");
    EXPECT_EQ(r.err, kKbreadUsage);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(read_file(dir.file("sub.d/FIRST")), table);
    EXPECT_TRUE(read_file(dir.file("SECOND.KTB")).empty());

    const Result dumps = run("KBREAD", {"/@", "x", "y"}, kb.path(), dir.path());
    EXPECT_EQ(dumps.out, kbread_progress(8192) + "done.\n" + kbread_progress(8192) + "done.\n");
    EXPECT_EQ(dumps.exit_code, 0);
    EXPECT_EQ(read_file(dir.file("X.KTB")), kb.eeprom());
    EXPECT_EQ(read_file(dir.file("Y.KTB")), kb.eeprom());
}

// /X: data bytes that add up to 0 get the checksum characters 30h 30h, then 3Fh; close follows.
TEST(ToolCommandLines, TransportChecksumTail) {
    Scratch dir;
    auto img = image(302);
    uint8_t sum = 0;
    // Adds up bytes 4 to 300: the magic is left out because it is not sent, and the last byte is
    // kept free to balance the sum.
    for (size_t i = 4; i + 1 < img.size(); ++i) sum = static_cast<uint8_t>(sum + img[i]);
    // Brings the sum to 0 modulo 256: a sum of 3Ch gives C4h, and a sum of 0 gives 100h, which the
    // cast turns into 0.
    img.back() = static_cast<uint8_t>(0x100 - sum);
    write_file(dir.file("zero.ktb"), img);
    for (const char* tool : {"KBCOPY", "KTBCOPY"}) {
        Keyboard kb;
        const Result r = run(tool, {"/X", "zero"}, kb.path(), dir.path());
        EXPECT_EQ(r.exit_code, 0) << tool;
        // Two bytes of command, two characters for each of the 298 data bytes (302 less the
        // magic), and the tail of four: 602 in all.
        const auto sent = kb.received_at_least(2 + 2 * 298 + 4);
        // Guards the end() - 4 below, which would be invalid on a shorter vector.
        ASSERT_GE(sent.size(), 4u);
        EXPECT_EQ(std::vector<uint8_t>(sent.end() - 4, sent.end()),
                  std::vector<uint8_t>({0x30, 0x30, 0x3F, 0xF4}))
            << tool;
    }
}

}  // namespace
}  // namespace tools_e2e
