// Keyboard link against KBEMU as a separate process: median round trip of one acknowledged
// byte on the virtual line and on a pseudo-terminal, the time of a full 8192-byte download on
// the plain and the LED carrier, and the CPU both sides use while they wait.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "kblink/kblink.h"
#include "tests/kbemu_process.h"

using namespace kblink;

namespace {

class Quiet : public kblink::Output {
    void progress_mark() override {}
    void text(std::string_view) override {}
};

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double cpu_seconds_self() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// User plus system time of another process from /proc.
double cpu_seconds_of(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const size_t close = s.rfind(')');
    if (close == std::string::npos) return 0;
    std::vector<std::string> fields;
    size_t pos = close + 2;
    while (pos < s.size()) {
        const size_t sp = s.find(' ', pos);
        fields.push_back(s.substr(pos, sp - pos));
        if (sp == std::string::npos) break;
        pos = sp + 1;
    }
    // Fields after the name start at state (3); utime is 14 and stime 15.
    if (fields.size() < 13) return 0;
    return (std::stod(fields[11]) + std::stod(fields[12])) / sysconf(_SC_CLK_TCK);
}

// Median microseconds of snd_data for one acknowledged byte (close: acknowledged anywhere).
double median_round_trip_us(int rounds) {
    std::vector<double> t;
    t.reserve(static_cast<size_t>(rounds));
    for (int i = 0; i < rounds; ++i) {
        const double t0 = seconds();
        if (snd_data(kblink::kClose) != 1) return -1;
        t.push_back((seconds() - t0) * 1e6);
    }
    std::nth_element(t.begin(), t.begin() + rounds / 2, t.end());
    return t[static_cast<size_t>(rounds / 2)];
}

// Seconds of the editor's download of an 8192-byte image.
double download_seconds(uint8_t msdos) {
    std::vector<uint8_t> img(8192);
    for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<uint8_t>(i * 13 + 1);
    std::vector<uint8_t> chars(2 * 8188 + 1);
    bin2scan(img.data() + 4, chars.data(), 8188);
    msdos_mode = msdos;
    const double t0 = seconds();
    const int sent = download(chars.data(), static_cast<int>(chars.size()));
    const double t = seconds() - t0;
    msdos_mode = 1;
    return sent == static_cast<int>(chars.size()) ? t : -1;
}

// The floor the kernel sets: median microseconds of a one-byte ping-pong between two
// processes over `a` and `b` (a child echoes on `b`), without the link or the keyboard model.
double raw_ping_pong_us(int a, int b, int rounds) {
    const pid_t child = fork();
    if (child == 0) {
        char c;
        for (;;) {
            pollfd p{b, POLLIN, 0};
            poll(&p, 1, -1);
            if (read(b, &c, 1) != 1 || write(b, &c, 1) != 1) _exit(0);
        }
    }
    std::vector<double> t;
    char c = 'x';
    for (int i = 0; i < rounds; ++i) {
        const double t0 = seconds();
        if (write(a, &c, 1) != 1) break;
        pollfd p{a, POLLIN, 0};
        poll(&p, 1, -1);
        if (read(a, &c, 1) != 1) break;
        t.push_back((seconds() - t0) * 1e6);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (t.empty()) return -1;
    std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
    return t[t.size() / 2];
}

void print_floors() {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) == 0) {
        std::printf("kernel floor     raw Unix socket ping-pong:          %7.1f us\n",
                    raw_ping_pong_us(sv[0], sv[1], 5000));
        close(sv[0]);
        close(sv[1]);
    }
    const int m = posix_openpt(O_RDWR | O_NOCTTY);
    if (m < 0 || grantpt(m) != 0 || unlockpt(m) != 0) return;
    const int s = open(ptsname(m), O_RDWR | O_NOCTTY);
    termios t{};
    if (s >= 0 && tcgetattr(s, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(s, TCSANOW, &t);
        std::printf("kernel floor     raw pseudo-terminal ping-pong:      %7.1f us\n",
                    raw_ping_pong_us(s, m, 5000));
    }
    if (s >= 0) close(s);
    close(m);
}

}  // namespace

int main() {
    print_floors();
    Quiet quiet;
    kblink::set_output(&quiet);
    const std::string bin = KBEMU_DIR;
    struct Line {
        const char* name;
        std::vector<std::string> args;
    };
    const std::string sock = "/tmp/ktb-bench-" + std::to_string(getpid()) + ".sock";
    const Line lines[] = {{"virtual line", {"--socket", sock}},
                          {"pseudo-terminal", {"--pty", "--cable"}}};
    for (const Line& l : lines) {
        KbemuProcess kb(bin, l.args);
        if (kb.path().empty()) {
            std::printf("%s: KBEMU did not start\n", l.name);
            return 1;
        }
        kblink::reset();
        kblink::set_output(&quiet);
        setenv("KTBKBD", kb.path().c_str(), 1);
        median_round_trip_us(200);  // warm up
        std::printf("%-16s median round trip of one acknowledged byte: %7.1f us\n", l.name,
                    median_round_trip_us(5000));
        std::printf("%-16s 8192-byte download, plain carrier:  %6.3f s\n", l.name,
                    download_seconds(1));
        std::printf("%-16s 8192-byte download, LED carrier:    %6.3f s\n", l.name,
                    download_seconds(0));
        // Idle: the host waits 2 s for input that never comes, KBEMU waits for the host.
        const double host0 = cpu_seconds_self(), emu0 = cpu_seconds_of(kb.pid());
        const double w0 = seconds();
        kblink::wait_input(2'000'000);
        const double wall = seconds() - w0;
        std::printf("%-16s idle %.2f s: host CPU %.4f s, KBEMU CPU %.4f s\n", l.name, wall,
                    cpu_seconds_self() - host0, cpu_seconds_of(kb.pid()) - emu0);
        kblink::reset();
    }
    return 0;
}
