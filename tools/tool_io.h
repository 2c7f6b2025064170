// What the transfer tools share around the keyboard link: console texts, stopping by signal
// through the abort path, the system's reason for a line that could not be opened, opening the
// serial port with its messages, and output files that replace an old file only when complete.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/file_writer.h"

namespace tools {

// Standard output (progress, results) and error output (usage, errors), flushed at once.
void out(std::string_view s);
void err(std::string_view s);
// Sends what out() writes to the error output from now on: standard output carries the file.
void messages_to_error_output();
// The progress line of a transfer, "LABEL ( )": on a terminal a mark turns between the
// brackets and the end text takes their place; elsewhere (a log, a pipe) the line is
// "LABEL END" without marks and backspaces. Without brackets (KTBREAD) the marks turn right
// after "LABEL ".
class Progress {
  public:
    explicit Progress(std::string_view label, bool brackets = true);
    // Shows mark number n (of "-\|/", turning).
    void mark(long n);
    // Ends the line with `text` (which ends with its line end).
    void end(std::string_view text);

  private:
    bool brackets_;
};

// printf into a string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The shared start of every transfer tool's main: the name for messages and the exit code for
// a standard output that could not be written (cli::start), then the "--" words: --help prints
// `help`, --version the version, any other is an error with `usage_line` and `bad_option_exit`.
// Returns -1 to go on, else the exit code.
int start_tool(std::string_view name, std::string_view help, std::string_view usage_line,
               int bad_option_exit, int argc, char** argv);

// SIGINT, SIGTERM and SIGHUP only raise a flag, so a running transfer ends through its abort
// path and the keyboard gets its close byte; a second signal ends the program at once. SIGXFSZ
// is ignored, so a file past the size limit is a failed write.
void catch_signals();
bool interrupted();

// "NAME: REASON" on the error output: the line after a described message about a file that
// names no file or a wrong reason.
void report_file_reason(std::string_view name, std::string_view reason);

// One line on the error output with the system's reason why the keyboard cable, or the
// serial port, could not be opened; nothing when there is none.
void report_cable_reason();
void report_serial_reason();
// The reason for the channel in use: the cable's, when no serial port is open.
void report_channel_reason();

// The tools' serial start-up: the parameter learning (it acts only on "?" or "*"), then the
// port opened with exit registration. Prints "Error: No memory for receive buffer.\n" (returns
// 5), "Error: Invalid parameter '%s'\n" for a parameter string it does not take (returns 2),
// or, for a port whose device cannot be opened, "LABEL not possible.\n" and the device with the
// system's reason (returns 2); 0 when the port is open.
int open_serial(std::string& com_parameter, std::string_view label);

// An output file of the tools, written by the file policy (platform/file_writer.h): an old
// file survives a failure; dropped without commit, nothing of it changes.
class OutputFile {
  public:
    // Prepares writing the DOS-style `name` ("-" is standard output); false when it cannot be
    // written (errno and error() tell why). Why the lookup passed over a name goes to the
    // error output.
    bool create(std::string_view name);
    // Appends bytes; false when they could not all be written.
    bool write(const void* data, size_t n);
    // Puts the new content in place; false on failure, also of an earlier write.
    bool commit();
    // The file written (the target of links).
    const std::string& target() const { return writer_.path(); }
    // Whether a file of that name was there before.
    bool existed() const { return writer_.existed(); }
    // Whether that was a regular file whose old content can be read (a device or FIFO is
    // written through: reading it would block or take another writer's bytes).
    bool old_content_readable() const {
        return writer_.existed() && writer_.method() != platform::WriteMethod::kThrough;
    }
    // The first error (an errno value or one of platform's; platform::error_text tells it).
    int error() const { return error_; }

  private:
    platform::FileWriter writer_;
    int error_ = 0;
};

}  // namespace tools
