// The serving loop of KBEMU: virtual-line socket or pseudo-terminal.
#include "emulator/server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>

#include "platform/files.h"
#include "platform/line.h"
#include "platform/line_lock.h"
#include "platform/vline.h"

namespace emulator {
namespace {

namespace vline = platform::vline;

// Self-pipe: the handler writes to end 1, and both serving loops poll end 0 beside their line, so
// a signal ends a wait in poll() like any other input.
int signal_pipe[2] = {-1, -1};

// Only calls write(), which is async-signal-safe; the real stopping is done by the loops once
// stopped() reads the byte.
void on_signal(int) {
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(signal_pipe[1], &c, 1);
}

// Monotonic microseconds, so setting the wall clock neither hurries nor delays queued answers; 2 s
// and 3500 ns give 2000003.
int64_t mono_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1'000'000 + ts.tv_nsec / 1000;
}

void set_nonblock(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// An answer waiting to go out, with the time it is due (slow answers).
struct Pending {
    uint8_t byte;
    bool error;
    // In mono_us() time, not a delay.
    int64_t due;
};

// What the host's side of a pseudo-terminal shows: rate, stop bits, odd and mark parity
// (data bits and even-versus-none are invisible there).
bool pty_matches(int master, const Config& cfg) {
    if (cfg.any_format) return true;
    termios t{};
    // On a pseudo-terminal the master reports the settings the host made on the other side.
    if (tcgetattr(master, &t) != 0) return false;
    const vline::Settings& f = cfg.format;
    if (cfgetospeed(&t) != platform::termios_speed(f.rate)) return false;
    if (((t.c_cflag & CSTOPB) != 0) != (f.stop_bits == 2)) return false;
    // With CMSPAR set, PARODD selects mark and its absence space: 'M' needs both flags, 'S' only
    // CMSPAR, 'O' only PARODD, and 'N' and 'E' neither.
    const bool odd = f.parity == 'O' || f.parity == 'M';
    const bool stick = f.parity == 'M' || f.parity == 'S';
    return ((t.c_cflag & PARODD) != 0) == odd && ((t.c_cflag & CMSPAR) != 0) == stick;
}

class Loop {
  public:
    Loop(Keyboard& kb, const Config& cfg, const ServeOptions& opt)
        : kb_(kb), cfg_(cfg), opt_(opt) {}

    int run() {
        if (::pipe(signal_pipe) != 0) return 1;
        set_nonblock(signal_pipe[0]);
        struct sigaction sa {};
        sa.sa_handler = on_signal;
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGHUP, &sa, nullptr);
        signal(SIGPIPE, SIG_IGN);
        if (opt_.socket_path.empty()) return run_pty();
        bool bound = false;
        const int rc = run_socket(bound);
        if (bound) {
            ::unlink(opt_.socket_path.c_str());
            platform::remove_socket_lock(opt_.socket_path);
        }
        return rc;
    }

  private:
    void log(const char* what, uint8_t b) {
        if (opt_.verbose) std::fprintf(stderr, "%s %02X\n", what, b);
    }
    void save_if_changed() {
        if (!kb_.changed || opt_.eeprom_file.empty()) return;
        if (!save_eeprom(kb_, opt_.eeprom_file))
            std::fprintf(stderr, "KBEMU: cannot save %s: %s\n", opt_.eeprom_file.c_str(),
                         platform::error_text(errno).c_str());
        kb_.changed = false;
    }
    // Takes the keyboard's new answers into the send queue, and the next part of an upload
    // when the queue runs low. The EEPROM file is saved by the loops once the answers that are
    // due went out: a keyboard acknowledges before it stores, and a slow disk must not make
    // an acknowledgement late.
    void collect() {
        if (out_.size() < kBatch) kb_.produce(kBatch);
        const int64_t due = mono_us() + opt_.slow_us;
        std::deque<Keyboard::Out>& answers = kb_.output();
        for (const Keyboard::Out& o : answers) out_.push_back(Pending{o.byte, o.error, due});
        answers.clear();
    }
    static constexpr size_t kBatch = 256;
    // Milliseconds until the first answer is due (-1: none waits).
    int due_ms() const {
        if (out_.empty()) return -1;
        const int64_t left = out_.front().due - mono_us();
        return left <= 0 ? 0 : static_cast<int>((left + 999) / 1000);
    }
    bool stopped() {
        char c;
        return ::read(signal_pipe[0], &c, 1) == 1;
    }
    // The first output line names the path to attach; without it nobody can attach, so a
    // standard output that cannot take it ends the emulator.
    static bool announce(const std::string& path) {
        if (std::printf("%s\n", path.c_str()) >= 0 && std::fflush(stdout) == 0 &&
            !std::ferror(stdout))
            return true;
        std::fprintf(stderr, "KBEMU: standard output: %s\n", std::strerror(errno));
        return false;
    }

    int run_socket(bool& bound);
    int serve_client(int fd);
    int run_pty();

    Keyboard& kb_;
    const Config& cfg_;
    const ServeOptions& opt_;
    std::deque<Pending> out_;
    bool hung_up_ = false;
};

// Whether a program answers on the socket `addr` (a live KBEMU): a stale socket file refuses
// the connection.
bool socket_served(const sockaddr_un& addr) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool served = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return served;
}

int Loop::run_socket(bool& bound) {
    const std::string& path = opt_.socket_path;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) {
        std::fprintf(stderr, "KBEMU: socket path too long: %s\n", path.c_str());
        return 2;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
        if (socket_served(addr)) {
            std::fprintf(stderr, "KBEMU: %s is served by a running KBEMU\n", path.c_str());
            return 1;
        }
        ::unlink(path.c_str());  // left by a KBEMU that is gone
    }
    const int ls = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The socket is made 0600 (whatever the umask), so no other user reaches the EEPROM; with
    // a group it becomes 0660 of that group.
    const mode_t mask = ::umask(0177);
    bound = ls >= 0 && ::bind(ls, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    const int bind_error = errno;
    ::umask(mask);
    errno = bind_error;
    if (bound && opt_.socket_group >= 0 &&
        (::chown(path.c_str(), static_cast<uid_t>(-1), static_cast<gid_t>(opt_.socket_group)) !=
             0 ||
         ::chmod(path.c_str(), 0660) != 0)) {
        std::fprintf(stderr, "KBEMU: cannot give %s to its group: %s\n", path.c_str(),
                     std::strerror(errno));
        return 1;
    }
    if (!bound || ::listen(ls, 4) != 0) {
        std::fprintf(stderr, "KBEMU: cannot listen on %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return 1;
    }
    // The starting EEPROM is stored before the path is named, so no save is pending when the
    // first host talks to the keyboard.
    save_if_changed();
    if (!announce(path)) return 1;
    for (;;) {
        pollfd p[2] = {{signal_pipe[0], POLLIN, 0}, {ls, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0 && errno != EINTR) break;
        if ((p[0].revents & POLLIN) && stopped()) break;
        if (!(p[1].revents & POLLIN)) continue;
        const int fd = ::accept4(ls, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) continue;
        // A small send buffer keeps only a few frames in flight, so the host's hold-off
        // reaches the keyboard before much more was sent.
        int sndbuf = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
        const int rc = serve_client(fd);
        ::close(fd);
        if (rc != 0) break;
    }
    ::close(ls);
    return 0;
}

// Serves one connection until it closes; returns 1 when a signal asks to stop.
int Loop::serve_client(int fd) {
    kb_.reset_link();
    kb_.output().clear();
    out_.clear();
    vline::Decoder dec;
    bool has_settings = false;
    vline::Settings host;
    bool dtr = true, rts = true;
    std::string tx;  // encoded frames not yet sent
    for (;;) {
        const bool may_send = !has_settings || (dtr && rts);
        if (may_send) collect();
        int timeout = -1;
        if (tx.empty() && may_send) timeout = due_ms();
        pollfd p[2] = {{signal_pipe[0], POLLIN, 0},
                       {fd, static_cast<short>(POLLIN | (tx.empty() ? 0 : POLLOUT)), 0}};
        if (::poll(p, 2, timeout) < 0 && errno != EINTR) return 0;
        if ((p[0].revents & POLLIN) && stopped()) return 1;
        if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buf[4096];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return 0;
            if (n > 0) dec.feed(std::string_view(buf, static_cast<size_t>(n)));
            vline::Frame f;
            while (dec.next(f)) {
                if (f.type == vline::kData) {
                    for (char c : f.payload) {
                        const uint8_t b = static_cast<uint8_t>(c);
                        if (has_settings && !kb_.accepts(host)) {
                            log("garbled", b);
                            continue;
                        }
                        log("<-", b);
                        kb_.receive(b);
                        if (cfg_.faults.hang_up_after > 0 && !hung_up_ &&
                            kb_.received() >= cfg_.faults.hang_up_after) {
                            hung_up_ = true;
                            collect();  // what the keyboard took is kept, nothing more is sent
                            save_if_changed();
                            return 0;
                        }
                    }
                } else if (f.type == vline::kSettings) {
                    has_settings = vline::parse_settings(f.payload, host);
                } else if (f.type == vline::kModem && f.payload.size() == 1) {
                    dtr = f.payload[0] & vline::kDtr;
                    rts = f.payload[0] & vline::kRts;
                    if (opt_.verbose)
                        std::fprintf(stderr, "DTR %d RTS %d\n", dtr ? 1 : 0, rts ? 1 : 0);
                }
            }
            collect();
        }
        // Move due answers into frames while the host lets the keyboard send; a few at a
        // time, so a hold-off is seen soon.
        if (tx.empty() && (!has_settings || (dtr && rts))) {
            const int64_t now = mono_us();
            std::string data;
            while (!out_.empty() && out_.front().due <= now && data.size() < 64) {
                const Pending& a = out_.front();
                if (a.error) {
                    vline::put_data(tx, data);
                    data.clear();
                    vline::put_error(tx, a.byte, vline::kParityError);
                } else {
                    data.push_back(static_cast<char>(a.byte));
                }
                log("->", a.byte);
                out_.pop_front();
            }
            vline::put_data(tx, data);
        }
        int send_error = 0;
        if (!tx.empty()) {
            const ssize_t n = ::send(fd, tx.data(), tx.size(), MSG_NOSIGNAL);
            if (n > 0) tx.erase(0, static_cast<size_t>(n));
            if (n < 0) send_error = errno;
        }
        save_if_changed();
        if (send_error && send_error != EAGAIN && send_error != EINTR) return 0;
    }
}

int Loop::run_pty() {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::fprintf(stderr, "KBEMU: no pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    const std::string path = ::ptsname(master);
    // Holding the other side open keeps the master from hanging up between hosts; it also
    // starts the line raw, so nothing echoes before a host sets it up.
    const int keep = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    if (keep >= 0 && tcgetattr(keep, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(keep, TCSANOW, &t);
    }
    set_nonblock(master);
    save_if_changed();
    if (!announce(path)) return 1;
    std::string tx;
    for (;;) {
        collect();
        int timeout = tx.empty() ? due_ms() : -1;
        pollfd p[2] = {{signal_pipe[0], POLLIN, 0},
                       {master, static_cast<short>(POLLIN | (tx.empty() ? 0 : POLLOUT)), 0}};
        if (::poll(p, 2, timeout) < 0 && errno != EINTR) break;
        if ((p[0].revents & POLLIN) && stopped()) break;
        if (p[1].revents & POLLIN) {
            uint8_t buf[1024];
            const ssize_t n = ::read(master, buf, sizeof buf);
            for (ssize_t i = 0; i < n; ++i) {
                if (!pty_matches(master, cfg_)) {
                    log("garbled", buf[i]);
                    continue;
                }
                log("<-", buf[i]);
                kb_.receive(buf[i]);
            }
            collect();
        }
        if (tx.empty()) {
            const int64_t now = mono_us();
            while (!out_.empty() && out_.front().due <= now && tx.size() < 256) {
                // A byte with a line error does not arrive whole on a pty: it is lost.
                if (!out_.front().error) tx.push_back(static_cast<char>(out_.front().byte));
                log("->", out_.front().byte);
                out_.pop_front();
            }
        }
        if (!tx.empty()) {
            const ssize_t n = ::write(master, tx.data(), tx.size());
            if (n > 0) tx.erase(0, static_cast<size_t>(n));
        }
        save_if_changed();
    }
    if (keep >= 0) ::close(keep);
    ::close(master);
    return 0;
}

}  // namespace

bool save_eeprom(const Keyboard& kb, const std::string& path) {
    const auto& e = kb.eeprom();
    // The error comes back as a return value; it is put into errno because save_if_changed()
    // prints its message from there.
    if (const int err = platform::write_file_atomic(path, {e.data(), e.size()})) {
        errno = err;
        return false;
    }
    return true;
}

int serve(Keyboard& kb, const Config& cfg, const ServeOptions& opt) {
    Loop loop(kb, cfg, opt);
    return loop.run();
}

}  // namespace emulator
