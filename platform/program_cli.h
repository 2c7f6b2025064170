// What every program does alike on its command line and its standard output: --help and
// --version, the error for an unknown "--" option, the warning for an ignored option, and the
// check at exit that standard output was written and closed.
#pragma once

#include <initializer_list>
#include <string_view>

namespace cli {

// Starts the program `name` (as its messages name it). SIGXFSZ is ignored, so output past the
// file size limit fails as a write does. At exit standard output is flushed and closed; when
// anything written to it was lost, "NAME: standard output: REASON" goes to the error output and
// a successful exit becomes `failure_code` (see finish).
void start(std::string_view name, int failure_code);

// The program's name as given to start().
std::string_view program_name();

// The exit code for a failed standard output from now on (a program whose modes differ).
void set_failure_code(int failure_code);

// Records the exit code main returns, so that a failure of standard output turns only a
// success into `failure_code` and leaves the code of an earlier failure as it is.
int finish(int exit_code);

// What a program says about itself: `help` is printed by --help, `usage_line` follows the
// message about an unknown option, `bad_option_exit` is the exit code after it.
struct Usage {
    std::string_view help;
    std::string_view usage_line;
    int bad_option_exit;
};

// The "--" words of a command line whose options take no separate value: --help prints the
// help on standard output and gives 0, --version prints "NAME VERSION" and gives 0, any other
// "--" word not in `known` is reported with report_unknown_option and gives
// `usage.bad_option_exit`. The first such word from the left decides; -1 when there is none.
int long_options(int argc, const char* const* argv, const Usage& usage,
                 std::initializer_list<std::string_view> known = {});

// Flushes standard output; false, after the message, when anything written to it was lost.
// For a program whose non-zero exit codes do not all mean failure.
bool stdout_written();

// Writes to standard output at once; false when it failed (the reason is kept for the check).
bool write_out(std::string_view s);

void print_help(std::string_view help);
void print_version();
// "NAME: unknown option '--WORD'" and the usage line, on the error output.
void report_unknown_option(std::string_view word, std::string_view usage_line);
// "NAME: option 'WORD' ignored", on the error output.
void warn_ignored_option(std::string_view word);

}  // namespace cli
