// What the transfer tools share around the keyboard link: console texts, stopping by signal
// through the abort path, the system's reason for a line that could not be opened, opening the
// serial port with its messages, and output files that replace an old file only when complete.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tools {

// Standard output (progress, results) and error output (usage, errors), flushed at once.
void out(std::string_view s);
void err(std::string_view s);
// printf into a string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// SIGINT, SIGTERM and SIGHUP only raise a flag, so a running transfer ends through its abort
// path and the keyboard gets its close byte; a second signal ends the program at once. SIGXFSZ
// is ignored, so a file past the size limit is a failed write.
void catch_signals();
bool interrupted();

// One line on the error output with the system's reason why the keyboard cable, or the
// serial port, could not be opened; nothing when there is none.
void report_cable_reason();
void report_serial_reason();

// The tools' serial start-up: the parameter learning (it acts only on "?" or "*"), then the
// port opened with exit registration. Prints "Error: No memory for receive buffer.\n" (returns
// 5) or "Error: Invalid parameter '%s'\n" with the system's reason when there is one (returns
// 2); 0 when the port is open.
int open_serial(std::string& com_parameter);

// A file written beside its target and renamed over it by commit(), so an old file survives a
// failure. Dropped without commit, the temporary file is removed.
class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Creates the temporary file for the DOS-style `name`; false when it cannot be created.
    bool create(std::string_view name);
    // Appends bytes; false when they could not all be written.
    bool write(const void* data, size_t n);
    // Flushes, closes and renames over the target; false on failure, also of an earlier
    // write (nothing replaced).
    bool commit();
    // The path the file gets.
    const std::string& target() const { return target_; }
    // Whether a file of that name was there before.
    bool existed() const { return existed_; }

  private:
    FILE* f_ = nullptr;
    std::string target_, temp_;
    bool existed_ = false;
    bool failed_ = false;
    unsigned mode_ = 0;
};

}  // namespace tools
