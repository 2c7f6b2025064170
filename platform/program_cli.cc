// --help, --version, unknown and ignored options, and the standard output check at exit.
#include "platform/program_cli.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ktb_version.h"

namespace cli {
namespace {

std::string name = "ktb";
int failure = 1;
int write_errno = 0;  // the reason of the first failed write through write_out
bool checked = false;
bool reported = false;

// Flushes standard output; false with the reason when anything written to it was lost.
bool flushed(int& reason) {
    reason = write_errno;
    bool ok = std::ferror(stdout) == 0 && write_errno == 0;
    errno = 0;
    if (std::fflush(stdout) != 0) {
        ok = false;
        if (reason == 0) reason = errno;
    }
    return ok;
}

void report(int reason) {
    if (reported) return;
    reported = true;
    std::fprintf(stderr, "%s: standard output: %s\n", name.c_str(),
                 reason != 0 ? std::strerror(reason) : "write error");
}

// Flushes and closes standard output once; returns the exit code to use instead of
// `exit_code`.
int check(int exit_code) {
    if (checked) return exit_code;
    checked = true;
    int reason = 0;
    bool ok = flushed(reason);
    errno = 0;
    if (std::fclose(stdout) != 0 && errno != EBADF) {
        if (ok) reason = errno;
        ok = false;
    }
    // A program that failed has said so itself; its exit code stands.
    if (ok || exit_code != 0) return exit_code;
    report(reason);
    return failure;
}

// After main returned through finish() the check is done; after a std::exit elsewhere the
// code is unknown, so a lost output counts as a failure.
void check_at_exit() {
    if (check(0) != 0) _exit(failure);
}

}  // namespace

void start(std::string_view program, int failure_code) {
    name = program;
    failure = failure_code;
    struct sigaction sa {};
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGXFSZ, &sa, nullptr);
    static const bool registered = std::atexit(check_at_exit) == 0;
    (void)registered;
}

std::string_view program_name() {
    return name;
}

void set_failure_code(int failure_code) {
    failure = failure_code;
}

int finish(int exit_code) {
    return check(exit_code);
}

bool stdout_written() {
    int reason = 0;
    if (flushed(reason)) return true;
    report(reason);
    return false;
}

bool write_out(std::string_view s) {
    const bool ok =
        std::fwrite(s.data(), 1, s.size(), stdout) == s.size() && std::fflush(stdout) == 0;
    if (!ok && write_errno == 0) write_errno = errno != 0 ? errno : EIO;
    return ok;
}

int long_options(int argc, const char* const* argv, const Usage& usage,
                 std::initializer_list<std::string_view> known) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view w = argv[i];
        if (!w.starts_with("--")) continue;
        if (w == "--help") {
            print_help(usage.help);
            return 0;
        }
        if (w == "--version") {
            print_version();
            return 0;
        }
        bool is_known = false;
        for (std::string_view k : known) is_known = is_known || w == k;
        if (is_known) continue;
        report_unknown_option(w, usage.usage_line);
        return usage.bad_option_exit;
    }
    return -1;
}

void print_help(std::string_view help) {
    write_out(help);
}

void print_version() {
    write_out(name + " " + KTB_VERSION + "\n");
}

void report_unknown_option(std::string_view word, std::string_view usage_line) {
    std::string s =
        name + ": unknown option '" + std::string(word) + "'\n" + std::string(usage_line);
    if (s.back() != '\n') s += '\n';
    std::fputs(s.c_str(), stderr);
}

void warn_ignored_option(std::string_view word) {
    std::fprintf(stderr, "%s: option '%.*s' ignored\n", name.c_str(), static_cast<int>(word.size()),
                 word.data());
}

}  // namespace cli
