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
// A volatile sig_atomic_t is a type a signal handler may write while the main program reads it.
volatile sig_atomic_t stop_flag = 0;

void on_signal(int) {
    stop_flag = 1;
}
}  // namespace

namespace {
bool messages_on_error_output = false;

// The link's own texts (the lines of learning a serial format) and marks, on the error output.
class LinkTextsToErrorOutput : public kblink::Output {
  public:
    void text(std::string_view s) override { err(s); }
    void progress_mark() override {
        std::fputc(0xB2, stderr);
        std::fflush(stderr);
    }
};
// At namespace scope, so the address handed to set_output stays valid after
// messages_to_error_output returns.
LinkTextsToErrorOutput link_texts_to_error_output;
}  // namespace

void out(std::string_view s) {
    if (messages_on_error_output) return err(s);
    cli::write_out(s);
}

void messages_to_error_output() {
    messages_on_error_output = true;
    // The link's texts move together with those of out(), so neither mixes into the file on
    // standard output.
    kblink::set_output(&link_texts_to_error_output);
}

void err(std::string_view s) {
    std::fwrite(s.data(), 1, s.size(), stderr);
    std::fflush(stderr);
}

namespace {
constexpr const char* kSpinner = "-\\|/";

bool on_terminal() {
    // Asks about the stream out() currently writes to, so messages_to_error_output has to run
    // before a Progress is built for its whole line to suit one stream.
    return ::isatty(messages_on_error_output ? STDERR_FILENO : STDOUT_FILENO) == 1;
}
}  // namespace

Progress::Progress(std::string_view label, bool brackets) : brackets_(brackets) {
    std::string s(label);
    // The two backspaces put the cursor on the blank between the brackets, where the marks turn.
    s += on_terminal() && brackets_ ? " ( )\b\b" : " ";
    out(s);
}

void Progress::mark(long n) {
    // The backspace returns the cursor to the same cell, so the next mark overwrites this one.
    // Mark 1 shows the backslash, mark 4 the "-" again; n must not be negative, as it indexes the
    // string.
    if (on_terminal()) out(format("%c%c", kSpinner[n % 4], '\b'));
}

void Progress::end(std::string_view text) {
    // The cursor stands between the brackets, so one backspace makes the text start over the "(".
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
    // The result is the full length even when the buffer cuts the text: 511 characters still fit,
    // 512 need the second pass.
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
    std::string s(static_cast<size_t>(n) + 1, '\0');
    // The first vsnprintf used up the argument list, so it is started again for the second.
    va_start(ap, fmt);
    std::vsnprintf(s.data(), s.size(), fmt, ap);
    va_end(ap);
    // Drops the extra byte that gave vsnprintf room for its terminating null.
    s.resize(static_cast<size_t>(n));
    return s;
}

void catch_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    // The default action returns after the first delivery, for that signal alone: a second SIGINT
    // ends the program, but a SIGTERM after one SIGINT still just sets the flag.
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
    // Takes the string by reference and may replace it, so the open below and its error message
    // use the learned parameter.
    learn_rs232_parameter(com);
    // Why the learning could not open the port, shown when its string stays unusable.
    const std::string learn_reason = kblink::serial_error();
    const int rc = open_rs232(com.c_str(), 0);
    if (rc == -2) {
        err("Error: No memory for receive buffer.\n");
        return 5;
    }
    // Both failures return -1; a recorded serial error tells a device that did not open from a
    // parameter that was not accepted, so this test must come first.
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

bool OutputFile::create(std::string_view name) {
    error_ = writer_.open(name);
    if (!writer_.note().empty()) report_file_reason(name, writer_.note());
    // Set again because reporting the note writes to the error output and may change errno.
    errno = error_;
    return error_ == 0;
}

bool OutputFile::write(const void* data, size_t n) {
    const int e = writer_.write(data, n);
    // Keeps the first error, so a later failure does not hide the cause.
    if (e != 0 && error_ == 0) error_ = e;
    return e == 0;
}

bool OutputFile::commit() {
    const int e = writer_.commit();
    if (e != 0 && error_ == 0) error_ = e;
    // An earlier failed write makes the result false even when the writer's own commit succeeds,
    // so callers may check just this result.
    return e == 0 && error_ == 0;
}

}  // namespace tools
