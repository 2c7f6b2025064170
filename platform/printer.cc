// The printer device: a file to append to or a command to pipe into.
#include "platform/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/files.h"

extern char** environ;

namespace platform {

namespace {

bool on_path(std::string_view program) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/bin:/bin";
    for (;;) {
        const size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        // An empty entry in PATH stands for the current directory.
        std::string file(dir.empty() ? std::string_view(".") : dir);
        file += '/';
        file += program;
        if (access(file.c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) return false;
        dirs.remove_prefix(colon + 1);
    }
}

// One such character anywhere sends the whole command to the shell, even inside a plain file name.
// "tee out.txt" is split into words, "cat > out.txt" is not.
bool has_shell_syntax(std::string_view command) {
    return command.find_first_of("|&;<>()$`\\\"'*?[]#~=%{}\n") != std::string_view::npos;
}

// A command that cannot be written to must not end the editor: SIGPIPE is ignored while a
// command printer is open, and the write reports EPIPE instead.
struct sigaction saved_pipe_action;

}  // namespace

std::string printer_target() {
    if (const char* p = std::getenv("KTBPRN"); p && *p) return p;
    return on_path("lp") ? "|lp" : "";
}

bool open_printer(PrinterStream& printer) {
    printer = {};
    const std::string target = printer_target();
    if (target.empty()) {
        errno = ENODEV;
        return false;
    }
    if (target[0] != '|') {
        int err = 0;
        const int fd = open_for_append(target, err);
        printer.stream = fd < 0 ? nullptr : fdopen(fd, "a");
        // The reason is taken before close can change errno.
        if (fd >= 0 && !printer.stream) err = errno, close(fd);
        errno = err;
        return printer.stream != nullptr;
    }
    const std::string command = target.substr(1);
    std::vector<std::string> words;
    if (has_shell_syntax(command)) {
        words = {"/bin/sh", "-c", command};
    } else {
        std::stringstream split(command);
        for (std::string w; split >> w;) words.push_back(w);
    }
    if (words.empty()) {
        errno = ENOENT;
        return false;
    }
    std::vector<char*> argv;
    // argv points into the strings of `words`, which must stay unchanged until the spawn.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    int fds[2];
    // Close-on-exec keeps the write end out of the command, which would otherwise hold its own
    // input open and never see its end. The dup2 copy on standard input does not carry the flag.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    // The command must not write over the editor's screen.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawnp returns the error number, so it is put into errno by hand below.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With a read end still open here, a write after the command has gone would fill the pipe and
    // block instead of failing with EPIPE.
    close(fds[0]);
    if (rc != 0) {
        close(fds[1]);
        errno = rc;
        return false;
    }
    printer.stream = fdopen(fds[1], "w");
    if (!printer.stream) {
        const int e = errno;
        // Closing the write end gives the command its end of input, so the wait can finish.
        close(fds[1]);
        waitpid(pid, nullptr, 0);
        errno = e;
        return false;
    }
    printer.child = pid;
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    // Set after the spawn, because an ignored signal stays ignored across exec and the command
    // would inherit it. There is one saved action, so only one command printer may be open at a
    // time.
    sigaction(SIGPIPE, &ignore, &saved_pipe_action);
    return true;
}

int close_printer(PrinterStream& printer) {
    int error = 0;
    if (printer.stream) {
        if (std::fflush(printer.stream) != 0 || std::ferror(printer.stream)) error = errno;
        // Closing must come before the wait: a command that reads to the end of its input exits
        // only then.
        if (std::fclose(printer.stream) != 0 && error == 0) error = errno;
        printer.stream = nullptr;
    }
    if (printer.child > 0) {
        int status = 0;
        while (waitpid(printer.child, &status, 0) < 0 && errno == EINTR) {
        }
        // A write error found earlier takes precedence over the exit status. "false" takes no
        // input but exits with 1, which gives EIO.
        if (error == 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) error = EIO;
        printer.child = -1;
        sigaction(SIGPIPE, &saved_pipe_action, nullptr);
    }
    return error;
}

}  // namespace platform
