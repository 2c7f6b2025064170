// KTBEDIT: the interactive key-table editor on the terminal.
#include <unistd.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "editor/startup.h"
#include "platform/console.h"
#include "platform/program_cli.h"
#include "platform/terminal_console.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The running executable, so the help file is found beside it whatever the command name.
std::string executable_path(const char* argv0) {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return argv0 ? argv0 : "KTBEDIT";
    buf[n] = 0;
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    cli::start("KTBEDIT", 1);
    std::vector<std::string> args(argv, argv + argc);
    if (args.empty()) args.emplace_back();
    args[0] = executable_path(argv[0]);
    std::unique_ptr<platform::Console> terminal;
    const int code = editor::run_ktbedit(args, [&] {
        // The screens are laid out for a PC text screen of 80 x 25, centred in a larger
        // terminal; a smaller one would hide the status row and parts of the dialogs.
        terminal = platform::open_terminal_console(25, 80);
        int rows = 0, cols = 0;
        platform::terminal_size(rows, cols);
        if (rows < 25 || cols < 80) {
            platform::restore_terminal();
            std::fprintf(
                stderr,
                "KTBEDIT: the terminal has %d rows and %d columns; it needs at least 25 and 80\n",
                rows, cols);
            std::exit(1);
        }
        platform::set_console(terminal.get());
    });
    platform::set_console(nullptr);
    terminal.reset();
    platform::restore_terminal();
    return cli::finish(code);
}
