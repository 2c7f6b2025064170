// KTBEDIT on a pseudo-terminal of 25x80: the time from start to the first full screen, the CPU
// it uses while it waits for a key for 5 seconds, and the bytes sent to the terminal for one
// cursor move in a pull-down menu and in the keyboard picture.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

double now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Editor {
    pid_t pid = -1;
    int fd = -1;
    std::string seen;  // everything the editor wrote

    // Reads what arrives until `quiet_ms` pass without output or `limit_ms` in all; returns the
    // number of bytes read.
    size_t drain(int quiet_ms, int limit_ms) {
        size_t got = 0;
        const double end = now_ms() + limit_ms;
        for (;;) {
            const double left = end - now_ms();
            if (left <= 0) break;
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(std::min<double>(quiet_ms, left))) <= 0) break;
            char buf[4096];
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) break;
            seen.append(buf, static_cast<size_t>(n));
            got += static_cast<size_t>(n);
        }
        return got;
    }
    // Waits until the output holds `text`; the time it took in ms, or -1.
    double wait_for(const char* text, int limit_ms) {
        const double start = now_ms();
        while (seen.find(text) == std::string::npos) {
            if (now_ms() - start > limit_ms) return -1;
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buf[4096];
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) return -1;
            seen.append(buf, static_cast<size_t>(n));
        }
        return now_ms() - start;
    }
    void send(const char* keys) {
        if (write(fd, keys, std::strlen(keys)) < 0) std::perror("write");
    }
    long cpu_ticks() const {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
        FILE* f = std::fopen(path, "r");
        if (!f) return -1;
        char buf[1024];
        const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        buf[n] = 0;
        const char* p = std::strrchr(buf, ')');
        long utime = 0, stime = 0;
        if (!p || std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime,
                              &stime) != 2) {
            return -1;
        }
        return utime + stime;
    }
};

// Bytes for one key once the screen has settled.
size_t bytes_for(Editor& e, const char* key) {
    e.drain(300, 3000);
    e.send(key);
    return e.drain(300, 3000);
}

}  // namespace

int main() {
    const std::string program = std::string(KTBEDIT_DIR) + "/KTBEDIT";
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    Editor e;
    const double start = now_ms();
    e.pid = forkpty(&e.fd, nullptr, nullptr, &ws);
    if (e.pid < 0) {
        std::perror("forkpty");
        return 1;
    }
    if (e.pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        setenv("KTBKBD", "/nonexistent/keyboard", 1);  // no keyboard: the box shows "????"
        setenv("KTBCFG", "/nonexistent/KTBEDIT.CFG", 1);
        execl(program.c_str(), "KTBEDIT", static_cast<char*>(nullptr));
        _exit(127);
    }
    const double first = e.wait_for("Version 4.1.09", 10000);
    if (first < 0) {
        std::fprintf(stderr, "KTBEDIT did not show its first screen\n");
        kill(e.pid, SIGTERM);
        return 1;
    }
    // The menu bar, the background and the information box are complete once output pauses.
    e.drain(50, 2000);
    std::printf("start-up to the first full screen: %.1f ms (goal under 100)\n",
                now_ms() - start - 50);

    e.wait_for("F5 List", 15000);  // the information box closes by itself
    e.drain(500, 10000);
    const long before = e.cpu_ticks();
    e.drain(5000, 5000);
    const long after = e.cpu_ticks();
    std::printf("CPU while idle for 5 s: %ld clock ticks (at %ld per second; goal 0)\n",
                after - before, sysconf(_SC_CLK_TCK));

    e.send("\033f");  // Alt+F: the File menu
    std::printf("one cursor move in the File menu: %zu bytes (goal under 100)\n",
                bytes_for(e, "\033[B"));
    e.send("\033");
    e.drain(300, 2000);
    e.send("\033");
    e.drain(300, 2000);

    e.send("\033OS");  // F4: the keyboard picture
    e.drain(300, 3000);
    std::printf("one cursor move in the keyboard picture: %zu bytes (goal under 100)\n",
                bytes_for(e, "\033[C"));
    kill(e.pid, SIGTERM);
    int status = 0;
    waitpid(e.pid, &status, 0);
    close(e.fd);
    return 0;
}
