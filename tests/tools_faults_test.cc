// End-to-end: the tools against a keyboard that stops answering, refuses or garbles, the
// parameter learning against keyboards at several formats, pseudo-terminals, and the state
// each tool leaves the keyboard in on its ways out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <thread>

#include <string>
#include <vector>

#include "tools_harness.h"

namespace tools_e2e {
namespace {

const std::vector<uint8_t> kMagicOnly = {'H', 'a', 'l', 'v'};
const std::string kUnknownTable =
    "The keyboard's table is now unknown: write the table again with /S to have it checked.\n";

class Faults : public ::testing::Test {
  protected:
    void SetUp() override {
        write_file(dir_.file("t.ktb"), table_);
        write_file(dir_.file("k1000.ktb"), image(1000, 3));
    }
    std::string file(const std::string& name) const { return dir_.file(name); }
    // The keyboard's table is unchanged when its EEPROM still starts with the default header.
    static bool untouched(const Keyboard& kb) {
        const auto e = kb.eeprom();
        return e.size() == 8192 && e[6] == 0x01 && e[7] == 0x30;
    }
    Scratch dir_;
    const std::vector<uint8_t> table_ = image(400);
};

// The download tools against a keyboard that stops answering or sends resends: KTBCOPY stops
// at the first unacknowledged character, KBCOPY only reports the failed end character. Every
// failed exchange ends with the close byte; a download cut short leaves the table as it was.
TEST_F(Faults, DownloadAborts) {
    struct Case {
        const char* tool;
        std::vector<std::string> kbemu;
        std::vector<std::string> options;
        long counter;  // bytes counted as sent when it stopped
        long size;
        bool took_data = false;  // the keyboard got everything, only its answers stopped
    } cases[] = {
        // 2 acknowledgements for open and download, then 2 per data byte.
        {"KTBCOPY", {"--silence", "100"}, {}, 53, 400},
        {"KTBCOPY", {"--silence", "100"}, {"/COM1:9600,O,8,1"}, 53, 400},
        // Received byte 10 is the low half of data byte 3: three resends fail it.
        {"KTBCOPY", {"--resend", "10,3"}, {}, 7, 400},
        // LED open answers 4 + 1 bytes, download 4, every character 4.
        {"KTBCOPY-LED", {"--silence", "49"}, {}, 9, 400},
        // KBCOPY sends everything; only the end character shows the failure.
        {"KBCOPY", {"--silence", "598"}, {}, 302, 302, true},
    };
    write_file(file("least.ktb"), image(302));
    for (const Case& c : cases) {
        Keyboard kb(c.kbemu);
        auto args = c.options;
        args.push_back(c.size == 302 ? "least" : "t");
        const Result r = run(c.tool, args, kb.path(), dir_.path());
        const std::string line = std::string(c.tool) + " " + c.kbemu[0] + " " + c.kbemu[1];
        EXPECT_EQ(r.out, download_progress(c.counter) + "aborted after sending " +
                             std::to_string(c.counter) + " of " + std::to_string(c.size) +
                             " bytes.\n" + kUnknownTable)
            << line;
        EXPECT_EQ(r.exit_code, 5) << line;
        const auto sent = kb.received_ending(0xF4);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), 0xF4) << line;
        EXPECT_NE(untouched(kb), c.took_data) << line;
    }
}

// Resends that stop before the third attempt cost nothing but time.
TEST_F(Faults, ResendThenAcknowledge) {
    for (const char* tool : {"KTBCOPY", "KBCOPY", "KTBCOPY-LED"}) {
        Keyboard kb({"--resend", "10,2"});
        const Result r = run(tool, {"t"}, kb.path(), dir_.path());
        EXPECT_EQ(r.out, download_progress(400) + "done.\n") << tool;
        EXPECT_EQ(r.exit_code, 0);
        const auto e = kb.eeprom();
        EXPECT_TRUE(std::equal(table_.begin() + 4, table_.end(), e.begin() + 4)) << tool;
    }
}

// An ordinary keyboard takes LED commands but no programming exchange.
TEST_F(Faults, OrdinaryKeyboard) {
    Keyboard kb({"--ordinary"});
    for (const char* tool : {"KBCOPY", "KTBCOPY", "KTBCOPY-LED"}) {
        const Result r = run(tool, {"t"}, kb.path(), dir_.path());
        EXPECT_EQ(r.out, "Downloading not possible.\n") << tool;
        EXPECT_EQ(r.exit_code, 5) << tool;
        EXPECT_EQ(kb.received_ending(0xF4).back(), 0xF4) << tool;
    }
    const Result up = run("KTBREAD", {"/COM1:9600,O,8,1", "x"}, kb.path(), dir_.path());
    EXPECT_EQ(up.out, "Uploading not possible.\naborted after reading 0 of 0 bytes.\n");
    EXPECT_EQ(up.exit_code, 5);
    EXPECT_EQ(read_file(file("X.KTB")), kMagicOnly);
    EXPECT_EQ(kb.received_ending(0xF4).back(), 0xF4);
}

// KTBREAD checks the file against the size field: 996 data bytes of a 1,000-byte table are
// complete; after 1,990 digits the file has 999 bytes.
TEST_F(Faults, KtbreadSizeCheck) {
    {
        Keyboard kb({"--image", file("k1000.ktb")});
        const Result r = run("KTBREAD", {"/COM1:9600,O,8,1", "whole"}, kb.path(), dir_.path());
        EXPECT_EQ(r.out, ktbread_progress(1996) + "done.\n");
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(read_file(file("WHOLE.KTB")), image(1000, 3));
    }
    {
        // Two acknowledgements, then the digits.
        Keyboard kb({"--image", file("k1000.ktb"), "--silence", "1992"});
        const Result r = run("KTBREAD", {"/COM1:9600,O,8,1", "short"}, kb.path(), dir_.path());
        EXPECT_EQ(r.out, ktbread_progress(1994) + "aborted after reading 997 of 998 bytes.\n");
        EXPECT_EQ(r.exit_code, 5);
        EXPECT_EQ(read_file(file("SHORT.KTB")).size(), 999u);
    }
}

// A garbled digit: on the cable it is a key that ends the upload, on the serial port it is
// skipped and the pairs slip; KBREAD's upload ends there and is not complete.
TEST_F(Faults, GarbledDigits) {
    Keyboard kb({"--image", file("t.ktb"), "--garble", "100"});
    const Result cable = run("KTBREAD", {"c"}, kb.path(), dir_.path());
    EXPECT_EQ(cable.out, ktbread_progress(103) + "aborted after reading 51 of 398 bytes.\n");
    EXPECT_EQ(cable.exit_code, 5);
    EXPECT_EQ(read_file(file("C.KTB")).size(), 53u);

    Keyboard kb2({"--image", file("t.ktb"), "--garble", "100"});
    const Result serial = run("KTBREAD", {"/COM1:9600,O,8,1", "s"}, kb2.path(), dir_.path());
    // Digits 100, 200 ... 700 of 792 are lost.
    EXPECT_EQ(serial.out, ktbread_progress(789) + "aborted after reading 394 of 398 bytes.\n");
    EXPECT_EQ(serial.exit_code, 5);

    Keyboard kb3({"--image", file("t.ktb"), "--garble", "100"});
    const Result dump = run("KBREAD", {"/@", "d"}, kb3.path(), dir_.path());
    EXPECT_EQ(dump.out, kbread_progress(49) + "aborted after reading 49 of 8192 bytes.\n");
    EXPECT_EQ(dump.exit_code, 5);
    EXPECT_EQ(read_file(file("D.KTB")).size(), 49u);

    // A good file is not replaced by a table cut short at the 7th digit.
    Keyboard kb4({"--image", file("t.ktb"), "--garble", "7"});
    write_file(file("G.KTB"), table_);
    const Result table = run("KBREAD", {"g"}, kb4.path(), dir_.path());
    EXPECT_EQ(table.out, kbread_progress(3) + "aborted after reading 7 of 0 bytes.\n");
    EXPECT_EQ(table.err,
              "G.KTB: a code that is no hex digit arrived before the end of the table\n"
              "File 'G.KTB' left as it was.\n");
    EXPECT_EQ(table.exit_code, 5);
    EXPECT_EQ(read_file(file("G.KTB")), table_);
}

// KBREAD: a keyboard that does not answer its command leaves the magic only (an empty file
// with /@, which then fails its checksum test).
TEST_F(Faults, KbreadNotPossible) {
    Keyboard kb({"--drop-ack", "1"});
    const Result table = run("KBREAD", {"a"}, kb.path(), dir_.path());
    EXPECT_EQ(table.out, "Uploading not possible. 1\n");
    EXPECT_EQ(table.exit_code, 5);
    EXPECT_EQ(read_file(file("A.KTB")), kMagicOnly);
    const Result dump = run("KBREAD", {"/@", "b"}, kb.path(), dir_.path());
    EXPECT_EQ(dump.out, "Uploading not possible. 1\nEEPROM-Checksum not ok\n");
    EXPECT_EQ(dump.exit_code, 4);
    EXPECT_EQ(dump.err, "B.KTB: shorter than its 4-byte header\n");
    EXPECT_TRUE(read_file(file("B.KTB")).empty());
}

// An upload that failed or was cut short does not replace an older file of the name: it stays
// as it was and the tool says so. (Without an older file the new one keeps what arrived.)
TEST_F(Faults, FailedUploadKeepsTheOldFile) {
    const std::vector<uint8_t> old = image(500, 7);
    struct Case {
        const char* tool;
        std::vector<std::string> kbemu, args;
        const char* name;
    } cases[] = {
        {"KTBREAD", {"--drop-ack", "1"}, {"/COM1:9600,O,8,1", "a"}, "A.KTB"},
        {"KTBREAD",
         {"--image", "k1000.ktb", "--silence", "1992"},
         {"/COM1:9600,O,8,1", "b"},
         "B.KTB"},
        {"KTBREAD", {"--drop-ack", "1"}, {"c"}, "C.KTB"},
        {"KBREAD", {"--drop-ack", "1"}, {"d"}, "D.KTB"},
        {"KBREAD", {"--drop-ack", "1"}, {"/@", "e"}, "E.KTB"},
    };
    for (Case& c : cases) {
        for (std::string& o : c.kbemu)
            if (o == "k1000.ktb") o = file(o);
        Keyboard kb(c.kbemu);
        write_file(file(c.name), old);
        const Result r = run(c.tool, c.args, kb.path(), dir_.path());
        EXPECT_EQ(r.exit_code, 5) << c.tool << " " << c.name;
        EXPECT_NE(r.err.find(std::string("File '") + c.name + "' left as it was.\n"),
                  std::string::npos)
            << c.tool << " " << c.name << ": " << r.err;
        EXPECT_EQ(read_file(file(c.name)), old) << c.tool << " " << c.name;
    }
}

// KTBREAD on the serial port against a far side that takes the commands and then sends one code
// over and over: codes that are no digits end the upload after a second (they do not stretch
// it), and digits that go on past the size field end it at the largest table, so the file
// cannot grow without end.
TEST_F(Faults, KtbreadAgainstAnEndlessStream) {
    struct Case {
        char code;
        const char* out;
        size_t file_size;
    } cases[] = {
        {'\xFA', "aborted after reading 2 of 0 bytes.\n", 4},
        // '1' digits: the size field says 1111h; what follows it is taken up to the largest
        // table and makes the upload fail, the file keeps the announced bytes.
        {'\x02', "aborted after reading 8190 of 4367 bytes.\n", 4369},
    };
    for (const Case& c : cases) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        const std::string slave = ptsname(master);
        std::atomic<bool> stop{false};
        std::thread far([&] {
            int got = 0;
            size_t sent = 0;
            const std::string stream(64, c.code), acks(64, '\xFA');
            // An acknowledgement for each command, then the stream (bounded, so that a tool
            // that does not stop fails the test instead of hanging it).
            while (!stop && sent < 100'000) {
                pollfd p{master, POLLIN, 0};
                poll(&p, 1, got >= 2 ? 0 : 2);
                char buf[64];
                const ssize_t n = (p.revents & POLLIN) ? read(master, buf, sizeof buf) : 0;
                if (n > 0) {
                    got += static_cast<int>(n);
                    if (write(master, acks.data(), static_cast<size_t>(n)) < 0) {
                    }
                }
                if (got < 2) continue;
                const ssize_t w = write(master, stream.data(), stream.size());
                if (w > 0)
                    sent += static_cast<size_t>(w);
                else
                    poll(nullptr, 0, 1);
            }
        });
        const Result r = run("KTBREAD", {"/COM1:9600,O,8,1", "endless"}, slave, dir_.path());
        stop = true;
        far.join();
        close(master);
        EXPECT_TRUE(r.out.ends_with(c.out))
            << int(c.code) << ": " << r.out.substr(r.out.size() > 60 ? r.out.size() - 60 : 0);
        EXPECT_EQ(r.exit_code, 5);
        EXPECT_EQ(read_file(file("ENDLESS.KTB")).size(), c.file_size) << int(c.code);
        std::filesystem::remove(file("ENDLESS.KTB"));
    }
}

// Lowers the file size limit (ulimit -f) that the tools started meanwhile inherit.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        const rlimit lower{bytes, old_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_{};
};

// An upload that cannot be written (past the file size limit, as on a full disk) says so and
// fails; the old file stays and no temporary file is left behind.
TEST_F(Faults, UploadThatCannotBeWritten) {
    write_file(file("k5000.ktb"), image(5000, 4));
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    struct Case {
        const char* tool;
        std::vector<std::string> args;
        const char* name;
        int exit_code;
    } cases[] = {
        {"KTBREAD", {"/COM1:9600,O,8,1", "big"}, "BIG.KTB", 1},
        {"KBREAD", {"big2"}, "BIG2.KTB", 5},
        {"KBREAD", {"/@", "dump"}, "DUMP.KTB", 5},
    };
    for (const Case& c : cases) {
        Keyboard kb({"--image", file("k5000.ktb")});
        write_file(file(c.name), old);
        Result r;
        {
            const FileSizeLimit limit(4096);
            r = run(c.tool, c.args, kb.path(), dir_.path());
        }
        EXPECT_EQ(r.exit_code, c.exit_code) << c.tool << r.out;
        EXPECT_EQ(r.err, std::string("Can't write into file '") + c.name + "'.\n" + c.name +
                             ": File too large\n")
            << c.tool;
        EXPECT_EQ(read_file(file(c.name)), old) << c.tool;
        for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos)
                << c.tool << " left " << e.path();
    }
}

// /COM1:? finds the keyboard's format among the tools' 24 candidates, then the transfer runs
// at it.
TEST_F(Faults, Learning) {
    struct Case {
        const char* tool;
        const char* format;
        int failures;  // candidates tried in vain first
    } cases[] = {
        {"KTBREAD", "38400,E,8,1", 0},
        {"KBCOPY", "19200,N,8,1", 5},
        {"KTBCOPY-LED", "9600,E,8,1", 6},
    };
    const char* candidates[] = {"38400,E,8,1", "38400,O,8,1", "38400,N,8,1", "19200,E,8,1",
                                "19200,O,8,1", "19200,N,8,1", "9600,E,8,1"};
    for (const Case& c : cases) {
        Keyboard kb({"--format", c.format, "--image", file("t.ktb")});
        const bool upload = std::string(c.tool) == "KTBREAD";
        const Result r = run(c.tool, {"/COM1:?", upload ? "back" : "t"}, kb.path(), dir_.path());
        std::string expect;
        for (int i = 0; i < c.failures; ++i)
            expect += std::string("\nTesting 'COM1:") + candidates[i] + "' not ok ";
        expect += std::string("\nTesting 'COM1:") + c.format + "' ok\nSet COM " +
                  (upload ? "parameters" : "parameter") + " to 'COM1:" + c.format + "'\n";
        expect += upload ? ktbread_progress(796) + "done.\n" : download_progress(400) + "done.\n";
        EXPECT_EQ(r.out, expect) << c.tool;
        EXPECT_EQ(r.exit_code, 0) << c.tool;
        if (upload) {
            EXPECT_EQ(read_file(file("BACK.KTB")), table_);
        }
    }
    // Into "-" the table alone reaches standard output: the learning lines go with the
    // progress to the error output.
    Keyboard kb({"--format", "38400,O,8,1", "--image", file("t.ktb")});
    const Result r = run("KTBREAD", {"/COM1:?", "-"}, kb.path(), dir_.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, std::string(table_.begin(), table_.end()));
    EXPECT_NE(r.err.find("\nTesting 'COM1:38400,O,8,1' ok\n"), std::string::npos) << r.err;
}

// Ctrl-C during a download ends it through its abort path: the download is reported, the
// keyboard gets its close byte, the exit code tells the failure.
TEST_F(Faults, SignalsEndThroughTheAbortPath) {
    for (const char* tool : {"KTBCOPY", "KBCOPY"}) {
        Keyboard kb({"--slow", "3000"});
        const Result r = run_signalled(tool, {"t"}, kb.path(), dir_.path(), SIGINT, kb, 20);
        EXPECT_EQ(r.out.rfind(download_progress(4).substr(0, 17), 0), 0u) << tool;
        EXPECT_NE(r.out.find("aborted after sending "), std::string::npos) << tool << r.out;
        EXPECT_TRUE(r.out.ends_with(" of 400 bytes.\n" + kUnknownTable)) << tool;
        EXPECT_EQ(r.exit_code, 5) << tool;
        EXPECT_EQ(kb.received_ending(0xF4).back(), 0xF4) << tool;
        EXPECT_TRUE(untouched(kb)) << tool;
    }
}

// A pseudo-terminal as serial port and as cable. The keyboard keeps its state from one host
// to the next there, so a tool that left an exchange half-finished would fail the next one.
TEST_F(Faults, PseudoTerminals) {
    {
        Keyboard kb({"--resend", "10,3"}, true);
        ASSERT_FALSE(kb.path().empty());
        const Result aborted = run("KTBCOPY", {"/COM1:9600,O,8,1", "t"}, kb.path(), dir_.path());
        EXPECT_EQ(aborted.exit_code, 5);
        const Result copy = run("KTBCOPY", {"/COM1:9600,O,8,1", "t"}, kb.path(), dir_.path());
        EXPECT_EQ(copy.out, download_progress(400) + "done.\n");
        const Result up = run("KTBREAD", {"/COM1:9600,O,8,1", "p"}, kb.path(), dir_.path());
        EXPECT_EQ(up.out, ktbread_progress(796) + "done.\n");
        EXPECT_EQ(read_file(file("P.KTB")), table_);
    }
    {
        Keyboard kb({"--cable", "--image", file("k1000.ktb")}, true);
        const Result send = run("KBSEND", {"EF", "2"}, kb.path(), dir_.path());
        EXPECT_EQ(send.exit_code, 0);
        // The keyboard waits for data: KBSEND's next failure closes the exchange.
        const Result refused = run("KBSEND", {"EE"}, kb.path(), dir_.path());
        EXPECT_EQ(refused.out, "not possible.(2)\n");
        const Result up = run("KBREAD", {"q", "/@", "r"}, kb.path(), dir_.path());
        EXPECT_EQ(up.exit_code, 0) << up.out;
        EXPECT_EQ(read_file(file("Q.KTB")), image(1000, 3));
        const Result copy = run("KTBCOPY-LED", {"t"}, kb.path(), dir_.path());
        EXPECT_EQ(copy.out, download_progress(400) + "done.\n");
        const Result cable = run("KTBREAD", {"c"}, kb.path(), dir_.path());
        EXPECT_EQ(cable.exit_code, 0) << cable.out;
        EXPECT_EQ(read_file(file("C.KTB")), table_);
    }
}

}  // namespace
}  // namespace tools_e2e
