/*
 * Checks the keyboard line from its far end: the tests play the peer themselves, as a listening
 * Unix socket or the master of a pseudo-terminal, and compare the bytes and error flags that
 * cross. The frame codec is tested first and alone, because the socket test builds its expected
 * and its sent bytes with the same put functions. Loops that collect bytes from a line poll only
 * when nothing is pending and give up after a fixed number of tries. The last test covers paths
 * that cannot be opened and device names from the environment.
 */
#include "platform/line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/vline.h"

namespace {

using platform::RxByte;
namespace vline = platform::vline;

TEST(Vline, FramesSurviveSplitDelivery) {
    std::string s;
    vline::put_data(s, std::string(300, 'x'));  // two frames: 255 + 45
    vline::put_settings(s, {38400, 'E', 7, 2});
    vline::put_modem(s, vline::kRts);
    vline::put_error(s, 0xC1, vline::kParityError);
    vline::Decoder d;
    std::vector<vline::Frame> frames;
    std::vector<std::string> payloads;
    for (char c : s) {  // one byte at a time: every frame boundary falls mid-read
        d.feed(std::string_view(&c, 1));
        vline::Frame f;
        while (d.next(f)) {
            frames.push_back(f);
            // The payload is copied at once, so the checks after the loop do not depend on what
            // the decoder keeps once it is fed again.
            payloads.emplace_back(f.payload);
        }
    }
    // Two data frames, then one each for settings, modem and error: 2 + 3 = 5.
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(payloads[0].size() + payloads[1].size(), 300u);
    vline::Settings st;
    ASSERT_TRUE(vline::parse_settings(payloads[2], st));
    EXPECT_EQ(st, (vline::Settings{38400, 'E', 7, 2}));
    EXPECT_EQ(frames[3].type, vline::kModem);
    // An error frame carries the damaged byte first and its kind second, here C1h and 01h.
    EXPECT_EQ(payloads[4], std::string("\xC1\x01"));
    EXPECT_FALSE(vline::parse_settings("abc", st));
}

// A listening socket in a temporary directory; accept() gives the far side.
struct SocketPeer {
    std::string dir, path;
    int listen_fd = -1, peer = -1;
    SocketPeer() {
        char tmpl[] = "/tmp/ktb-line-XXXXXX";
        dir = mkdtemp(tmpl);
        path = dir + "/line";
        listen_fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        // The path is 20 + 5 = 25 characters and a zero, well within sun_path.
        std::strcpy(a.sun_path, path.c_str());
        bind(listen_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // The socket must listen before open_line connects. The backlog lets that connect finish
        // before accept_peer runs, so one thread can play both ends.
        listen(listen_fd, 1);
    }
    // Call it after open_line: with no connection waiting, accept would block.
    void accept_peer() { peer = accept(listen_fd, nullptr, nullptr); }
    ~SocketPeer() {
        if (peer >= 0) close(peer);
        close(listen_fd);
        // The socket file goes first, since rmdir removes only an empty directory.
        unlink(path.c_str());
        rmdir(dir.c_str());
    }
};

TEST(SocketLine, CarriesDataSettingsModemAndErrors) {
    SocketPeer p;
    auto line = platform::open_line(p.path, platform::LineUse::serial);
    ASSERT_TRUE(line);
    p.accept_peer();
    ASSERT_TRUE(line->set_format({1200, 'N', 8, 1}));
    line->set_modem(true, true);
    line->set_modem(true, true);  // unchanged: no second frame
    ASSERT_TRUE(line->write_byte(0xEF, 100'000));
    char buf[64];
    ssize_t n = recv(p.peer, buf, sizeof buf, 0);
    std::string expect;
    vline::put_settings(expect, {1200, 'N', 8, 1});
    vline::put_modem(expect, vline::kDtr | vline::kRts);
    vline::put_data(expect, "\xEF");
    // The three frames may come in one or more reads.
    std::string got(buf, static_cast<size_t>(n));
    while (got.size() < expect.size()) {
        n = recv(p.peer, buf, sizeof buf, 0);
        // 0 means the line closed and -1 an error; both end the test here instead of asking again
        // for bytes that cannot come.
        ASSERT_GT(n, 0);
        got.append(buf, static_cast<size_t>(n));
    }
    // Equality also fixes the order, and a second modem frame would show up before the data.
    EXPECT_EQ(got, expect);

    std::string back;
    vline::put_data(back, "\xFA");
    vline::put_modem(back, vline::kCts);
    vline::put_error(back, 0x55, vline::kFramingError);
    ASSERT_EQ(send(p.peer, back.data(), back.size(), 0), static_cast<ssize_t>(back.size()));
    RxByte rx[8];
    int got_n = 0;
    for (int tries = 0; tries < 100 && got_n < 2; ++tries) {
        pollfd pf{line->fd(), POLLIN, 0};
        if (!line->pending()) poll(&pf, 1, 100);
        const int r = line->read(rx + got_n, 8 - got_n);
        ASSERT_GE(r, 0);
        got_n += r;
    }
    // Three frames give only two bytes: the modem frame between them yields no RxByte.
    ASSERT_EQ(got_n, 2);
    EXPECT_EQ(rx[0].byte, 0xFA);
    EXPECT_FALSE(rx[0].error);
    EXPECT_EQ(rx[1].byte, 0x55);
    EXPECT_TRUE(rx[1].error);

    close(p.peer);
    // Marked as closed so that the destructor does not close the same number again.
    p.peer = -1;
    pollfd pf{line->fd(), POLLIN, 0};
    poll(&pf, 1, 10000);  // returns as soon as the hang-up shows
    EXPECT_EQ(line->read(rx, 8), -1);
}

TEST(DeviceLine, PtyTakesEveryFormatAndShowsWhatItCan) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    termios start{};
    // On Linux these calls on the master act on the slave's settings, so the test can preset and
    // inspect them without opening the slave itself.
    ASSERT_EQ(tcgetattr(master, &start), 0);
    start.c_cflag |= HUPCL;  // as a serial port usually starts
    ASSERT_EQ(tcsetattr(master, TCSANOW, &start), 0);
    auto line = platform::open_line(ptsname(master), platform::LineUse::serial);
    ASSERT_TRUE(line);
    struct Case {
        platform::LineSettings s;
        speed_t speed;
        bool odd, two_stop;
    };
    const Case cases[] = {{{9600, 'O', 8, 1}, B9600, true, false},
                          {{19200, 'E', 7, 2}, B19200, false, true},
                          {{300, 'N', 8, 1}, B300, false, false}};
    for (const Case& c : cases) {
        // One open line takes all the formats in turn, so each must clear what the last one set:
        // PARODD from 9600 O must be gone at 19200 E, and CSTOPB from there gone at 300 N.
        ASSERT_TRUE(line->set_format(c.s)) << c.s.rate;
        line->set_modem(false, false);  // no modem lines on a pty: quietly nothing
        termios t{};
        ASSERT_EQ(tcgetattr(master, &t), 0);
        // A Linux pty keeps 8 data bits and no parity enable whatever is asked, so only speed,
        // PARODD and CSTOPB are compared.
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ((t.c_cflag & PARODD) != 0, c.odd);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.two_stop);
        EXPECT_EQ(t.c_cflag & HUPCL, 0u);  // closing does not drop DTR and RTS
    }
    // 1000 has no termios speed constant, so the format is refused; the line must still carry
    // bytes both ways afterwards.
    EXPECT_FALSE(line->set_format({1000, 'N', 8, 1}));
    ASSERT_TRUE(line->write_byte(0x41, 100'000));
    char c = 0;
    ASSERT_EQ(read(master, &c, 1), 1);
    EXPECT_EQ(c, 0x41);
    ASSERT_EQ(write(master, "\xFA", 1), 1);
    pollfd pf{line->fd(), POLLIN, 0};
    poll(&pf, 1, 10000);  // returns as soon as the byte is there
    RxByte rx[4];
    ASSERT_EQ(line->read(rx, 4), 1);
    EXPECT_EQ(rx[0].byte, 0xFA);
    close(master);
}

// A pseudo-terminal pair; the far side is the master.
struct Pty {
    int master = -1;
    Pty() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        // A constructor cannot use ASSERT, so a half-made pair is closed and left at -1 for the
        // test to check.
        if (master >= 0 && (grantpt(master) != 0 || unlockpt(master) != 0)) {
            close(master);
            master = -1;
        }
    }
    ~Pty() {
        if (master >= 0) close(master);
    }
    // ptsname returns a static buffer; the string keeps the name past the next call.
    std::string slave() const { return ptsname(master); }
};

// Reads `want` bytes from the line, at most `max` a read.
std::vector<RxByte> read_bytes(platform::Line& line, size_t want, int max) {
    std::vector<RxByte> got;
    // `max` must not exceed these 512 entries.
    RxByte rx[512];
    // Ends after 100 empty reads in a row, about 10 seconds of polling; each read that brings
    // bytes starts the count again.
    for (int idle = 0; got.size() < want && idle < 100;) {
        pollfd pf{line.fd(), POLLIN, 0};
        if (!line.pending()) poll(&pf, 1, 100);
        const int n = line.read(rx, max);
        if (n < 0) break;
        idle = n == 0 ? idle + 1 : 0;
        got.insert(got.end(), rx, rx + n);
    }
    return got;
}

// A serial tty marks damaged bytes and doubles a data FFh: every byte value, also FFh and bytes
// that look like a mark, arrives as sent and undamaged, whatever the size of the reads. The
// cable takes the device's bytes as they are.
TEST(DeviceLine, SerialTtyDecodesMarksAndTheCableDoesNot) {
    Pty pty;
    ASSERT_GE(pty.master, 0);
    std::string sent;
    for (int b = 0; b < 256; ++b) sent.push_back(static_cast<char>(b));
    // The length 9 keeps the zero bytes. FF FF, FF 00 41 and FF 00 00 are the marks for a data
    // FFh, a damaged 41h and a break. Sent as data, each FFh is doubled by the tty: 265 bytes with
    // six FFh reach the line as 271 and must come out as 265.
    sent += std::string("\xFF\xFF\xFF\x00\x41\xFF\x00\x00\xFF", 9);
    {
        auto line = platform::open_line(pty.slave(), platform::LineUse::serial);
        ASSERT_TRUE(line);
        ASSERT_TRUE(line->set_format({9600, 'O', 8, 1}));
        termios t{};
        ASSERT_EQ(tcgetattr(pty.master, &t), 0);
        // Damaged bytes are neither dropped (IGNPAR) nor stripped of their top bit (ISTRIP).
        EXPECT_EQ(t.c_iflag & (PARMRK | INPCK | IGNPAR | ISTRIP), tcflag_t{PARMRK | INPCK});
        // Limits of 1 and 3 return less than is waiting, so the rest, doubled FFh included, must
        // survive until the next read.
        for (const int max : {512, 1, 3}) {
            ASSERT_EQ(write(pty.master, sent.data(), sent.size()),
                      static_cast<ssize_t>(sent.size()));
            const std::vector<RxByte> got = read_bytes(*line, sent.size(), max);
            ASSERT_EQ(got.size(), sent.size()) << "reads of " << max;
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].byte, static_cast<uint8_t>(sent[i])) << i << ", reads of " << max;
                EXPECT_FALSE(got[i].error) << i << ", reads of " << max;
            }
            // A leftover byte would shift the comparison of the next round.
            EXPECT_FALSE(line->pending());
        }
    }
    auto cable = platform::open_line(pty.slave(), platform::LineUse::cable);
    ASSERT_TRUE(cable);
    // Decoding marks here would give two bytes, a damaged 41h and one FFh, in place of five.
    const std::string raw("\xFF\x00\x41\xFF\xFF", 5);
    ASSERT_EQ(write(pty.master, raw.data(), raw.size()), 5);
    const std::vector<RxByte> got = read_bytes(*cable, raw.size(), 512);
    ASSERT_EQ(got.size(), raw.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].byte, static_cast<uint8_t>(raw[i])) << i;
        EXPECT_FALSE(got[i].error) << i;
    }
}

TEST(OpenLine, MissingDeviceAndEnvironmentPaths) {
    std::string err;
    EXPECT_FALSE(platform::open_line("/nonexistent/ktb-dev", platform::LineUse::cable, &err));
    EXPECT_FALSE(err.empty());
    // A file named by mistake is no line and stays as it was.
    char file[] = "/tmp/ktb-line-file-XXXXXX";
    const int fd = mkstemp(file);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "Halv", 4), 4);
    close(fd);
    // Cleared so that the message checked below can only come from the second call.
    err.clear();
    EXPECT_FALSE(platform::open_line(file, platform::LineUse::serial, &err));
    EXPECT_EQ(err, "not a device");
    char back[8] = {};
    const int rfd = open(file, O_RDONLY);
    EXPECT_EQ(read(rfd, back, sizeof back), 4);
    close(rfd);
    EXPECT_STREQ(back, "Halv");
    unlink(file);
    // The variable is looked up at each call, so a change shows without a restart.
    setenv("KTBCOM2", "/tmp/x-com2", 1);
    EXPECT_EQ(platform::line_path(2), "/tmp/x-com2");
    unsetenv("KTBCOM2");
    EXPECT_EQ(platform::line_path(2), "/dev/ttyS1");
    unsetenv("KTBKBD");
    EXPECT_EQ(platform::line_path(0), "/dev/serio_raw0");
}

}  // namespace
