// End-to-end: the keyboard link against KBEMU running as a separate process, on the virtual
// line and on a pseudo-terminal, over the cable channel and the serial port.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kblink/internal.h"
#include "kblink/kblink.h"
#include "platform/clock.h"
#include "testing/link_fixture.h"
#include "tests/kbemu_process.h"

using namespace kblink;

namespace {

// The system clock slowed down `scale` times: every window and time-out of the link lasts that
// much longer in real time, so a loaded machine that schedules KBEMU late does not turn into a
// missed acknowledgement. Exchanges that succeed end on an answer, never on a time-out, so
// they cost no more.
class SlowClock : public platform::Clock {
  public:
    explicit SlowClock(int64_t scale) : base_(platform::clock()), scale_(scale) {}
    // Only between exchanges: the time jumps.
    void set_scale(int64_t scale) { scale_ = scale; }
    int64_t now_us() override { return base_.now_us() / scale_; }
    int64_t time_of_day_cs() override { return base_.time_of_day_cs(); }
    int wait(pollfd* fds, nfds_t count, int64_t timeout_us) override {
        return base_.wait(fds, count, timeout_us < 0 ? -1 : timeout_us * scale_);
    }

  private:
    platform::Clock& base_;
    int64_t scale_;
};

std::vector<uint8_t> image(size_t size) {
    std::vector<uint8_t> img(size);
    for (size_t i = 0; i < size; ++i) img[i] = static_cast<uint8_t>(i * 13 + 1);
    img[0] = 'H', img[1] = 'a', img[2] = 'l', img[3] = 'v';
    img[6] = static_cast<uint8_t>(size >> 8);
    img[7] = static_cast<uint8_t>(size);
    return img;
}

// Progress marks and texts are not shown here.
class Quiet : public kblink::Output {
    void progress_mark() override {}
    void text(std::string_view) override {}
};

class Kbemu : public ::testing::Test {
  protected:
    void SetUp() override {
        kblink::reset();
        kblink::set_output(&quiet_);
    }
    void TearDown() override {
        kblink::reset();
        kblink::set_output(nullptr);
        unsetenv("KTBKBD");
        unsetenv("KTBCOM1");
    }
    // Ten times the real windows: 4 s per attempt on the serial port, 3 s per identification
    // digit.
    SlowClock slow_{10};
    platform::ScopedClock clock_{slow_};
    // The editor's write and its three reads of one image; identification too.
    void editor_round_trip() {
        const auto img = image(8192);
        std::vector<uint8_t> chars(2 * 8188 + 1);
        bin2scan(img.data() + 4, chars.data(), 8188);
        ASSERT_EQ(download(chars.data(), static_cast<int>(chars.size())),
                  static_cast<int>(chars.size()));
        std::vector<uint8_t> buf(16386);
        const int n = upload(buf.data(), 16385);
        ASSERT_EQ(n, 16385);
        std::vector<uint8_t> back(8192);
        scan2bin(buf.data(), back.data(), 8192);
        EXPECT_TRUE(std::equal(img.begin() + 4, img.end(), back.begin() + 4));
        const auto table = kblink::testing::upload_bytes(kblink::testing::raw_upload(0x01));
        ASSERT_EQ(table.size(), 8188u);
        EXPECT_TRUE(std::equal(img.begin() + 4, img.end(), table.begin()));
        const auto eeprom = kblink::testing::upload_bytes(kblink::testing::raw_upload(0x06));
        ASSERT_EQ(eeprom.size(), 8192u);
        EXPECT_TRUE(std::equal(img.begin() + 4, img.end(), eeprom.begin() + 4));
        EXPECT_EQ(read_kb_id(), 0x4711);
    }
    Quiet quiet_;
    std::string dir_ = [] {
        char t[] = "/tmp/ktb-e2e-XXXXXX";
        return std::string(mkdtemp(t));
    }();
    ~Kbemu() override {
        std::remove((dir_ + "/kb.sock").c_str());
        std::remove((dir_ + "/eeprom").c_str());
        rmdir(dir_.c_str());
    }
};

struct Case {
    const char* name;
    bool pty;
    int interface;  // 0 cable, 1 COM1
    uint8_t msdos;  // 0: LED carrier on the cable
};
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class KbemuRoutes : public Kbemu, public ::testing::WithParamInterface<Case> {};

TEST_P(KbemuRoutes, EditorExchanges) {
    const Case& c = GetParam();
    std::vector<std::string> args{"--firmware", "4711"};
    if (c.pty) {
        args.push_back("--pty");
        if (c.interface == 0) args.push_back("--cable");
    } else {
        args.insert(args.end(), {"--socket", dir_ + "/kb.sock"});
    }
    KbemuProcess kb(KbemuProcess::bin_dir(), args);
    ASSERT_FALSE(kb.path().empty());
    setenv(c.interface ? "KTBCOM1" : "KTBKBD", kb.path().c_str(), 1);
    use_interface.interface = static_cast<uint8_t>(c.interface);
    com_parameter_string = c.interface ? "COM1:9600,O,8,1" : "";
    msdos_mode = c.msdos;
    editor_round_trip();
}

INSTANTIATE_TEST_SUITE_P(
    Lines, KbemuRoutes,
    ::testing::Values(Case{"socket_cable", false, 0, 1}, Case{"socket_cable_led", false, 0, 0},
                      Case{"socket_serial", false, 1, 1}, Case{"pty_cable", true, 0, 1},
                      Case{"pty_cable_led", true, 0, 0}, Case{"pty_serial", true, 1, 1}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(Kbemu, SerialFormatMustMatchAndLearningFindsIt) {
    KbemuProcess kb(KbemuProcess::bin_dir(),
                    {"--socket", dir_ + "/kb.sock", "--format", "19200,N,8,1"});
    setenv("KTBCOM1", kb.path().c_str(), 1);
    kblink::set_program(kblink::Program::kbcopy);
    // Silence costs its full windows here: real time for the mismatch, twice it for the
    // learning's candidates.
    slow_.set_scale(1);
    ASSERT_EQ(open_rs232("COM1:19200,E,8,1", 1), 0);  // even where none is set: no answer
    EXPECT_EQ(snd_data(0xEF), 1);
    close_rs232();
    slow_.set_scale(2);
    std::string s = "COM1:?";
    EXPECT_EQ(learn_rs232_parameter(s), 1);
    EXPECT_EQ(s, "COM1:19200,N,8,1");
}

// Sends a command on the open serial port and waits for its acknowledgement as long as a
// loaded machine takes to deliver it; what follows stays unread.
bool acknowledged(uint8_t b) {
    putcom(b);
    const int64_t deadline = platform::now_us() + 30'000'000;
    for (;;) {
        if (const uint8_t v = getcom()) return v == kblink::kAck;
        if (!kblink::wait_input(deadline - platform::now_us())) return false;
    }
}

TEST_F(Kbemu, HoldOffStopsTheKeyboardAndLosesNothing) {
    // 16 KB of EEPROM: an upload of 32,768 digits runs past the 19,744-byte mark.
    const std::string log = dir_ + "/log";
    KbemuProcess kb(KbemuProcess::bin_dir(),
                    {"--socket", dir_ + "/kb.sock", "--capacity", "16384", "--verbose"}, log);
    setenv("KTBCOM1", kb.path().c_str(), 1);
    kblink::set_program(kblink::Program::ktbread);  // its 20,000-byte buffer
    slow_.set_scale(1);  // no window of the link is used: the waits here are real time
    ASSERT_EQ(open_rs232("COM1:9600,O,8,1", 1), 0);
    ASSERT_TRUE(acknowledged(0xEF));
    ASSERT_TRUE(acknowledged(0x06));  // the whole EEPROM
    // Let the buffer fill without reading: the keyboard must stop at the hold-off.
    const int64_t deadline = platform::now_us() + 30'000'000;
    while (kblink::serial_waiting() < 19744 && platform::now_us() < deadline) {
        platform::Line* line = kblink::detail::serial_line();
        ASSERT_NE(line, nullptr);
        pollfd p{line->fd(), POLLIN, 0};
        platform::wait(&p, 1, deadline - platform::now_us());
        kblink::poll_input();
    }
    int n = 0, ends = 0;
    bool held = false;
    // Everything up to the end byte, then a moment more for anything sent twice.
    while (kblink::wait_input(ends ? 300'000 : 30'000'000)) {
        while (const uint8_t v = getcom()) {
            held = held || kblink::serial_held_off();
            if (v == 0xEC)
                ++ends;
            else
                ++n;
        }
    }
    EXPECT_TRUE(held);
    EXPECT_EQ(n, 2 * 16384);
    EXPECT_EQ(ends, 1);
    // The keyboard saw DTR and RTS drop and sent nothing new until they came back.
    kb.stop();
    std::ifstream f(log);
    std::string line;
    int drops = 0, sent_while_held = 0;
    bool holding = false;
    while (std::getline(f, line)) {
        if (line == "DTR 0 RTS 0") ++drops, holding = true;
        if (line == "DTR 1 RTS 1") holding = false;
        if (holding && line.rfind("->", 0) == 0) ++sent_while_held;
    }
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(sent_while_held, 0);
    std::remove(log.c_str());
}

TEST_F(Kbemu, EepromIsKeptBetweenRuns) {
    const std::string eeprom = dir_ + "/eeprom";
    const auto img = image(500);
    {
        KbemuProcess kb(KbemuProcess::bin_dir(),
                        {"--socket", dir_ + "/kb.sock", "--eeprom", eeprom});
        // The starting EEPROM is stored before KBEMU names its path: no save is left to hold
        // up the first answers.
        std::error_code ec;
        EXPECT_EQ(std::filesystem::file_size(eeprom, ec), 8192u);
        setenv("KTBKBD", kb.path().c_str(), 1);
        std::vector<uint8_t> chars(2 * 496 + 1);
        bin2scan(img.data() + 4, chars.data(), 496);
        ASSERT_EQ(download(chars.data(), static_cast<int>(chars.size())), 2 * 496 + 1);
        EXPECT_EQ(kb.stop(), 0);
    }
    kblink::reset();
    KbemuProcess kb(KbemuProcess::bin_dir(), {"--socket", dir_ + "/kb.sock", "--eeprom", eeprom});
    setenv("KTBKBD", kb.path().c_str(), 1);
    std::vector<uint8_t> buf(16386);
    const int n = upload(buf.data(), 16385);
    ASSERT_EQ(n, 16385);
    std::vector<uint8_t> back(8192);
    scan2bin(buf.data(), back.data(), 8192);
    EXPECT_TRUE(std::equal(img.begin() + 4, img.end(), back.begin() + 4));
    // The keyboard's header: bytes 2-3 are the sum of bytes 4 to the end.
    uint16_t sum = 0;
    for (size_t i = 4; i < back.size(); ++i) sum = static_cast<uint16_t>(sum + back[i]);
    EXPECT_EQ(back[2] << 8 | back[3], sum);
}

TEST_F(Kbemu, HelpAndBadOptions) {
    // Quoted for the shell: the build tree may lie on a path with spaces.
    const std::string bin = "'" + KbemuProcess::bin_dir() + "/KBEMU'";
    EXPECT_EQ(std::system((bin + " --help >/dev/null").c_str()), 0);
    EXPECT_NE(std::system((bin + " --format 9600,X 2>/dev/null").c_str()), 0);
    EXPECT_NE(std::system((bin + " --image /nonexistent.ktb 2>/dev/null").c_str()), 0);
}

}  // namespace
