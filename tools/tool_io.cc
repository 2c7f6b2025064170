// Console texts, signals, line-open reasons, the serial start-up and replacing output files.
#include "tools/tool_io.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>

#include "kblink/kblink.h"
#include "platform/files.h"
#include "platform/program_cli.h"

using namespace kblink;

namespace tools {

namespace {
volatile sig_atomic_t stop_flag = 0;

void on_signal(int) {
    stop_flag = 1;
}
}  // namespace

void out(std::string_view s) {
    cli::write_out(s);
}

void err(std::string_view s) {
    std::fwrite(s.data(), 1, s.size(), stderr);
    std::fflush(stderr);
}

namespace {
constexpr const char* kSpinner = "-\\|/";

bool on_terminal() {
    static const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    return terminal;
}
}  // namespace

Progress::Progress(std::string_view label, bool brackets) : brackets_(brackets) {
    std::string s(label);
    s += on_terminal() && brackets_ ? " ( )\b\b" : " ";
    out(s);
}

void Progress::mark(long n) {
    if (on_terminal()) out(format("%c%c", kSpinner[n % 4], '\b'));
}

void Progress::end(std::string_view text) {
    out(on_terminal() && brackets_ ? "\b" + std::string(text) : std::string(text));
}

int start_tool(std::string_view name, std::string_view help, std::string_view usage_line,
               int bad_option_exit, int argc, char** argv) {
    cli::start(name, 1);
    return cli::long_options(argc, argv, {help, usage_line, bad_option_exit});
}

std::string format(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
    std::string s(static_cast<size_t>(n) + 1, '\0');
    va_start(ap, fmt);
    std::vsnprintf(s.data(), s.size(), fmt, ap);
    va_end(ap);
    s.resize(static_cast<size_t>(n));
    return s;
}

void catch_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sa.sa_flags = SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
    // Output past the file size limit fails as writes do instead of killing the tool.
    platform::ignore_file_size_signal();
}

bool interrupted() {
    return stop_flag != 0;
}

void report_file_reason(std::string_view name, std::string_view reason) {
    err(std::string(name) + ": " + std::string(reason) + "\n");
}

void report_cable_reason() {
    const std::string& why = kblink::cable_error();
    if (!why.empty()) err(why + "\n");
}

void report_serial_reason() {
    const std::string& why = kblink::serial_error();
    if (!why.empty()) err(why + "\n");
}

void report_channel_reason() {
    if (!kblink::serial_open()) report_cable_reason();
}

int open_serial(std::string& com, std::string_view label) {
    Learn_RS232_Parameter(com);
    // Why the learning could not open the port, shown when its string stays unusable.
    const std::string learn_reason = kblink::serial_error();
    const int rc = OpenRS232(com.c_str(), 0);
    if (rc == -2) {
        err("Error: No memory for receive buffer.\n");
        return 5;
    }
    if (rc == -1 && !kblink::serial_error().empty()) {
        // The parameter was taken; the port's device is what failed.
        out(std::string(label) + " not possible.\n");
        report_serial_reason();
        return 2;
    }
    if (rc == -1) {
        err("Error: Invalid parameter '" + com + "'\n");
        if (!learn_reason.empty()) err(learn_reason + "\n");
        return 2;
    }
    return 0;
}

OutputFile::~OutputFile() {
    if (f_) {
        std::fclose(f_);
        ::unlink(temp_.c_str());
    }
}

bool OutputFile::create(std::string_view name) {
    platform::ignore_file_size_signal();
    target_ = platform::resolve_dos_name(name);
    if (target_.empty()) {
        errno = ENOENT;
        return false;
    }
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        existed_ = true;
        mode_ = st.st_mode & 07777;
        // Replace the file a symbolic link points at, not the link.
        if (char* real = ::realpath(target_.c_str(), nullptr)) {
            target_ = real;
            std::free(real);
        }
    }
    platform::remove_stale_temporaries(target_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = platform::temporary_name(target_, getpid(), attempt);
        const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            f_ = ::fdopen(fd, "wb");
            if (!f_) ::close(fd), ::unlink(temp_.c_str());
            return f_ != nullptr;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool OutputFile::write(const void* data, size_t n) {
    if (f_ && (n == 0 || std::fwrite(data, 1, n, f_) == n)) return true;
    if (!failed_) error_ = errno;
    failed_ = true;
    return false;
}

bool OutputFile::commit() {
    if (!f_) return false;
    // The first failure's reason is kept for error().
    auto fail = [this](bool ok) {
        if (!ok && error_ == 0) error_ = errno != 0 ? errno : EIO;
        return ok;
    };
    bool ok = fail(!failed_) && fail(std::fflush(f_) == 0);
    if (ok && existed_) ok = fail(::fchmod(fileno(f_), mode_) == 0);
    if (ok && ::fsync(fileno(f_)) != 0 && errno != EINVAL) ok = fail(false);
    ok = fail(std::fclose(f_) == 0) && ok;
    f_ = nullptr;
    if (ok) ok = fail(std::rename(temp_.c_str(), target_.c_str()) == 0);
    if (!ok) {
        ::unlink(temp_.c_str());
        return false;
    }
    if (const int e = platform::sync_directory_of(target_); e != 0) {
        error_ = e;
        return false;
    }
    return true;
}

}  // namespace tools
