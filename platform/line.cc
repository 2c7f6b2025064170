// The real lines: devices through termios and the virtual line over a Unix socket.
#include "platform/line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/clock.h"
#include "platform/line_lock.h"
#include "platform/tty_marks.h"

namespace platform {
namespace {

// Waits until `fd` is writable or the time passes.
bool wait_writable(int fd, int64_t timeout_us) {
    pollfd p{fd, POLLOUT, 0};
    const int64_t deadline = now_us() + timeout_us;
    for (;;) {
        const int rc = ::poll(&p, 1, 0);
        if (rc > 0) return (p.revents & (POLLOUT | POLLERR | POLLHUP)) == POLLOUT;
        const int64_t left = deadline - now_us();
        if (left <= 0) return false;
        if (wait(&p, 1, left) < 0) return false;
        if (p.revents & POLLOUT) return true;
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
    }
}

// A device: tty, pty or the raw PS/2 port (which is no tty; it only reads and writes). A
// serial tty marks what arrived damaged (PARMRK); its reads are decoded into RxBytes, so a tty
// reports line errors as the virtual line does. Decoding never yields more bytes than were
// read, so nothing decoded waits behind `fd` and `pending` stays false.
class DeviceLine : public Line {
  public:
    DeviceLine(int fd, LineUse use) : fd_(fd) {
        is_tty_ = ::isatty(fd) == 1;
        if (is_tty_ && use == LineUse::cable) {
            // The cable has no format: raw 8-bit bytes at whatever rate the device has.
            termios t{};
            if (tcgetattr(fd_, &t) == 0) {
                cfmakeraw(&t);
                t.c_cflag |= CLOCAL | CREAD;
                t.c_cflag &= ~CRTSCTS;
                t.c_cc[VMIN] = 0;
                t.c_cc[VTIME] = 0;
                tcsetattr(fd_, TCSANOW, &t);
            }
        }
    }
    ~DeviceLine() override {
        if (is_tty_) ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }
    int fd() const override { return fd_; }
    bool write_byte(uint8_t b, int64_t timeout_us) override {
        for (;;) {
            const ssize_t n = ::write(fd_, &b, 1);
            if (n == 1) return true;
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN) return false;
            if (!wait_writable(fd_, timeout_us)) return false;
            timeout_us = 0;
        }
    }
    int read(RxByte* out, int max) override {
        uint8_t buf[512];
        if (max > static_cast<int>(sizeof buf)) max = sizeof buf;
        for (;;) {
            const ssize_t n = ::read(fd_, buf, static_cast<size_t>(max));
            if (n > 0) {
                empty_reads_ = 0;
                if (!marks_) {
                    for (ssize_t i = 0; i < n; ++i) out[i] = RxByte{buf[i], false};
                    return static_cast<int>(n);
                }
                const int k = decoder_.feed(buf, static_cast<int>(n), out);
                if (k > 0) return k;
                continue;  // only the start of a mark: its rest may be there already
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) return 0;
            if (n == 0 && is_tty_) {
                // A raw tty reads 0 when nothing waits; a hung-up one too, but poll says so.
                // Asked only after a few empty reads in a row, to keep the common path short.
                if (++empty_reads_ < 3) return 0;
                empty_reads_ = 0;
                pollfd p{fd_, POLLIN, 0};
                ::poll(&p, 1, 0);
                return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) ? -1 : 0;
            }
            // End of file or an error: a pty whose other side is gone reports EIO.
            return -1;
        }
    }
    bool set_format(const LineSettings& s) override {
        if (!is_tty_) return true;
        termios t{};
        if (tcgetattr(fd_, &t) != 0) return false;
        cfmakeraw(&t);
        const speed_t sp = termios_speed(s.rate);
        if (sp == 0) return false;
        cfsetispeed(&t, sp);
        cfsetospeed(&t, sp);
        // No HUPCL: closing the port leaves DTR and RTS as the driver last set them (on),
        // as closing the port on the PC does.
        t.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS | HUPCL);
        t.c_cflag |= (s.data_bits == 7 ? CS7 : CS8) | CLOCAL | CREAD;
        if (s.stop_bits == 2) t.c_cflag |= CSTOPB;
        switch (s.parity) {
            case 'E':
                t.c_cflag |= PARENB;
                break;
            case 'O':
                t.c_cflag |= PARENB | PARODD;
                break;
            case 'M':
                t.c_cflag |= PARENB | PARODD | CMSPAR;
                break;
            case 'S':
                t.c_cflag |= PARENB | CMSPAR;
                break;
            default:
                break;
        }
        // Damaged bytes (parity and framing errors, also without parity, and a break) come
        // marked, never dropped or replaced by 00h; ISTRIP stays off, so a data FFh comes
        // doubled.
        t.c_iflag &= ~(IXON | IXOFF | IXANY | ISTRIP | IGNPAR | IGNBRK | BRKINT);
        t.c_iflag |= INPCK | PARMRK;
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        if (!apply(t)) {
            if (errno != EINVAL) return false;
            // A pty forces CS8 without PARENB and may refuse anything else; it is still a line.
            t.c_cflag &= ~(CSIZE | PARENB);
            t.c_cflag |= CS8;
            if (!apply(t)) return false;
        }
        return true;
    }
    void set_modem(bool dtr, bool rts) override {
        if (!is_tty_) return;
        int on = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
        int off = (dtr ? 0 : TIOCM_DTR) | (rts ? 0 : TIOCM_RTS);
        // A pty has no modem lines (ENOTTY): nothing to do.
        if (on) ::ioctl(fd_, TIOCMBIS, &on);
        if (off) ::ioctl(fd_, TIOCMBIC, &off);
    }

  private:
    // Sets the attributes and learns from what the device took whether its input is marked.
    bool apply(const termios& t) {
        if (tcsetattr(fd_, TCSANOW, &t) != 0) return false;
        termios now{};
        if (tcgetattr(fd_, &now) != 0) now = t;
        marks_ = (now.c_iflag & PARMRK) != 0;
        return true;
    }

    int fd_;
    bool is_tty_ = false;
    bool marks_ = false;  // reads carry the line discipline's marks
    MarkDecoder decoder_;
    int empty_reads_ = 0;
};

// The virtual line: frames over a connected Unix stream socket.
class SocketLine : public Line {
  public:
    // `lock` holds the keyboard (line_lock.h) while the line is open.
    SocketLine(int fd, int lock) : fd_(fd), lock_(lock) {}
    ~SocketLine() override {
        ::close(fd_);
        ::close(lock_);
    }
    int fd() const override { return fd_; }
    bool pending() const override { return !rx_.empty(); }
    bool write_byte(uint8_t b, int64_t timeout_us) override {
        std::string f;
        const char c = static_cast<char>(b);
        vline::put_data(f, std::string_view(&c, 1));
        return send_all(f, timeout_us);
    }
    int read(RxByte* out, int max) override {
        if (rx_.empty() && !fill()) return rx_.empty() ? -1 : 0;
        int n = 0;
        while (n < max && !rx_.empty()) {
            out[n++] = rx_.front();
            rx_.pop_front();
        }
        return n;
    }
    bool set_format(const LineSettings& s) override {
        std::string f;
        vline::put_settings(f, s);
        return send_all(f, 1'000'000);
    }
    void set_modem(bool dtr, bool rts) override {
        const uint8_t lines = (dtr ? vline::kDtr : 0) | (rts ? vline::kRts : 0);
        if (lines == modem_) return;
        modem_ = lines;
        std::string f;
        vline::put_modem(f, lines);
        send_all(f, 1'000'000);
    }

  private:
    bool send_all(const std::string& f, int64_t timeout_us) {
        size_t done = 0;
        while (done < f.size()) {
            const ssize_t n = ::send(fd_, f.data() + done, f.size() - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN) return false;
            if (!wait_writable(fd_, timeout_us)) return false;
        }
        return true;
    }
    // Reads what the socket holds and decodes it; false when the peer is gone.
    bool fill() {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) {
                dec_.feed(std::string_view(buf, static_cast<size_t>(n)));
                vline::Frame f;
                while (dec_.next(f)) {
                    if (f.type == vline::kData) {
                        for (char c : f.payload) rx_.push_back(RxByte{static_cast<uint8_t>(c)});
                    } else if (f.type == vline::kError && f.payload.size() == 2) {
                        rx_.push_back(RxByte{static_cast<uint8_t>(f.payload[0]), true});
                    }
                }
                if (!rx_.empty()) return true;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) return true;
            return false;
        }
    }

    int fd_;
    int lock_;
    uint8_t modem_ = 0xFF;
    vline::Decoder dec_;
    std::deque<RxByte> rx_;
};

}  // namespace

unsigned termios_speed(uint32_t rate) {
    switch (rate) {
        case 300:
            return B300;
        case 600:
            return B600;
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        default:
            return 0;
    }
}

std::string line_path(int port) {
    const char* var = port == 0 ? "KTBKBD" : port == 1 ? "KTBCOM1" : "KTBCOM2";
    const char* def = port == 0 ? "/dev/serio_raw0" : port == 1 ? "/dev/ttyS0" : "/dev/ttyS1";
    const char* v = std::getenv(var);
    return v && *v ? v : def;
}

std::unique_ptr<Line> open_line(const std::string& path, LineUse use, std::string* error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (path.size() >= sizeof addr.sun_path) {
            if (error) *error = "socket path too long";
            return nullptr;
        }
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        const int lock = lock_socket(path, error);
        if (lock < 0) return nullptr;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            if (error) *error = std::strerror(errno);
            if (fd >= 0) ::close(fd);
            ::close(lock);
            return nullptr;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        return std::make_unique<SocketLine>(fd, lock);
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // EBUSY: a tty another program holds exclusively.
        if (error) *error = errno == EBUSY ? in_use_message(path) : std::strerror(errno);
        return nullptr;
    }
    // Only a device is a line: bytes written to a file named by mistake would overwrite it.
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        ::close(fd);
        if (error) *error = "not a device";
        return nullptr;
    }
    // Held for as long as the line is open: flock for every program, and on a tty TIOCEXCL
    // so that other opens fail too.
    if (!lock_device(fd, path, error)) {
        ::close(fd);
        return nullptr;
    }
    if (::isatty(fd) == 1) ::ioctl(fd, TIOCEXCL);
    return std::make_unique<DeviceLine>(fd, use);
}

}  // namespace platform
