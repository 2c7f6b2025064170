// The relay of the virtual line: one thread, one connection at a time, frames decoded and
// encoded again with the virtual line's own header.
#include "line_relay.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>

#include "kblink/protocol.h"
#include "platform/vline.h"

namespace tools_e2e {

namespace vline = platform::vline;

namespace {

// The monotonic clock keeps a change of the wall time from stretching or cutting short a pause.
int64_t mono_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1'000'000 + ts.tv_nsec / 1000;
}

bool socket_address(const std::string& path, sockaddr_un& a) {
    a = {};
    a.sun_family = AF_UNIX;
    // A path exactly as long as the field is refused too, because the terminating zero needs a
    // byte of its own.
    if (path.size() >= sizeof a.sun_path) return false;
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Loops because send may take only part of the data. MSG_NOSIGNAL makes a closed peer show up as a
// false return instead of a SIGPIPE that would end the process.
bool write_all(int fd, const std::string& s) {
    for (size_t done = 0; done < s.size();) {
        const ssize_t n = ::send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The digit value of a make code the keyboard sends, -1 for another code.
int make_code_digit(uint8_t code) {
    for (int v = 0; v < 16; ++v)
        if (kblink::kHexMakeCodes[v] == code) return v;
    return -1;
}

// The digit value of a character the host sends, -1 for another byte.
int char_digit(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The length travels in one byte, so the payload must not exceed 255 bytes.
void put_frame(std::string& out, uint8_t type, std::string_view payload) {
    out.push_back(static_cast<char>(type));
    out.push_back(static_cast<char>(payload.size()));
    out.append(payload);
}

}  // namespace

LineRelay::LineRelay(const std::string& keyboard, const std::string& path, const Tamper& tamper)
    : keyboard_(keyboard), tamper_(tamper) {
    sockaddr_un a;
    // Each early return leaves the thread unstarted, which the destructor recognises by
    // joinable(). The thread comes last, since run() needs both the pipe and the listening socket.
    if (!socket_address(path, a) || ::pipe(stop_) != 0) return;
    ::unlink(path.c_str());
    listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listen_, 4) != 0)
        return;
    path_ = path;
    thread_ = std::thread([this] { run(); });
}

// The stop byte is never read, so the pipe stays readable and wakes the poll in run() as well as
// the one in relay(). The descriptors are closed after the join, when the thread can no longer use
// them.
LineRelay::~LineRelay() {
    if (thread_.joinable()) {
        const char c = 1;
        [[maybe_unused]] ssize_t n = ::write(stop_[1], &c, 1);
        thread_.join();
    }
    if (listen_ >= 0) ::close(listen_);
    for (int fd : stop_)
        if (fd >= 0) ::close(fd);
    if (!path_.empty()) ::unlink(path_.c_str());
}

void LineRelay::run() {
    for (;;) {
        pollfd p[2] = {{stop_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) continue;
        if (p[0].revents) return;
        const int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        sockaddr_un a;
        socket_address(keyboard_, a);
        // The keyboard is connected anew for each client. If that fails, the client is just
        // closed, and the loop waits for the next one.
        const int kb = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (kb >= 0 && ::connect(kb, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            relay(client, kb);
        if (kb >= 0) ::close(kb);
        ::close(client);
    }
}

// Relays one connection until either side closes it or the relay stops.
void LineRelay::relay(int client, int kb) {
    // New decoders per connection keep half a frame from leaking into the next one. The digit
    // counters are members and run on across connections.
    vline::Decoder from_host, from_kb;
    // The keyboard's frames on their way to the host, each with the time it may go.
    std::deque<std::pair<int64_t, std::string>> held;
    int64_t paused_until = 0;
    for (;;) {
        int timeout = -1;
        if (!held.empty()) {
            const int64_t left = held.front().first - mono_us();
            // Rounds up to whole milliseconds: 1 us left gives 1 ms. Rounding down would give 0
            // and make poll spin until the frame is due.
            timeout = left <= 0 ? 0 : static_cast<int>((left + 999) / 1000);
        }
        pollfd p[3] = {{stop_[0], POLLIN, 0}, {client, POLLIN, 0}, {kb, POLLIN, 0}};
        if (::poll(p, 3, timeout) < 0) continue;
        if (p[0].revents) return;
        while (!held.empty() && held.front().first <= mono_us()) {
            if (!write_all(client, held.front().second)) return;
            held.pop_front();
        }
        char buf[4096];
        if (p[1].revents) {
            const ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0) return;
            from_host.feed(std::string_view(buf, static_cast<size_t>(n)));
            std::string out;
            for (vline::Frame f; from_host.next(f);) {
                if (f.type != vline::kData) {
                    put_frame(out, f.type, f.payload);
                    continue;
                }
                std::string data(f.payload);
                for (char& c : data) {
                    const int v = char_digit(static_cast<uint8_t>(c));
                    // Bytes that are not digits do not advance the count, as the && stops first.
                    // Flipping the lowest bit gives another valid digit: '4' becomes '5', 'B'
                    // becomes 'A'.
                    if (v >= 0 && ++to_keyboard_ == tamper_.host_digit)
                        c = static_cast<char>(kblink::hex_char(static_cast<uint8_t>(v ^ 1)));
                }
                vline::put_data(out, data);
            }
            if (!write_all(kb, out)) return;
        }
        if (p[2].revents) {
            const ssize_t n = ::recv(kb, buf, sizeof buf, 0);
            if (n <= 0) {
                // What is held still reaches the host before the line closes.
                for (auto& [due, bytes] : held) write_all(client, bytes);
                return;
            }
            from_kb.feed(std::string_view(buf, static_cast<size_t>(n)));
            // Frames go out in order; once a pause began, everything behind it waits too.
            auto emit = [&](std::string& out) {
                if (out.empty()) return true;
                // The later of the pause's end and the last held frame's time, so times in the
                // queue never decrease. With no pause yet and nothing held it is 0, and the frame
                // goes straight out.
                const int64_t due =
                    std::max(paused_until, held.empty() ? int64_t{0} : held.back().first);
                bool ok = true;
                // A frame that is already due still queues while others are held, or it would
                // overtake them.
                if (due <= mono_us() && held.empty())
                    ok = write_all(client, out);
                else
                    held.emplace_back(due, std::move(out));
                out.clear();
                return ok;
            };
            for (vline::Frame f; from_kb.next(f);) {
                std::string out;
                if (f.type != vline::kData && f.type != vline::kError) {
                    put_frame(out, f.type, f.payload);
                    if (!emit(out)) return;
                    continue;
                }
                // Byte by byte, so that a digit can become an error frame of its own.
                const bool error = f.type == vline::kError;
                // An error frame carries the received byte first and its error value second; only
                // the first is looked up and counted as a digit.
                const std::string_view bytes = error ? f.payload.substr(0, 1) : f.payload;
                for (char c : bytes) {
                    auto b = static_cast<uint8_t>(c);
                    const int v = make_code_digit(b);
                    bool mark = error;
                    if (v >= 0 && ++from_keyboard_ == tamper_.keyboard_digit) {
                        b = kblink::kHexMakeCodes[static_cast<size_t>(v ^ 1)];
                        mark = mark || tamper_.parity;
                    }
                    if (mark)
                        vline::put_error(
                            out, b,
                            error ? static_cast<uint8_t>(f.payload[1]) : vline::kParityError);
                    else
                        vline::put_data(out, std::string(1, static_cast<char>(b)));
                    // The digit and what precedes it are emitted before the pause is set, so the
                    // delay falls on what follows. Testing v as well keeps a later non-digit byte,
                    // which leaves the count unchanged, from starting the pause again.
                    if (v >= 0 && from_keyboard_ == tamper_.pause_after && tamper_.pause_us) {
                        if (!emit(out)) return;
                        paused_until = mono_us() + tamper_.pause_us;
                    }
                }
                if (!emit(out)) return;
            }
        }
    }
}

}  // namespace tools_e2e
