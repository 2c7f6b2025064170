// Runs programs for end-to-end tests with their output captured in files.
#include "e2e_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

// Starts a program with its three standard streams tied to files, waits for it and hands back exit
// code and output. run keeps those files in a TempDir of its own, which is removed on return, so
// the contents are read into the result first. Files instead of pipes mean that large output
// cannot stall the child while the parent waits.
extern char** environ;

namespace e2e {

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TempDir::TempDir() {
    char tmpl[] = "/tmp/ktb_e2e_XXXXXX";
    if (mkdtemp(tmpl)) path_ = tmpl;
}

TempDir::~TempDir() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

RunResult run(const std::string& program, const std::vector<std::string>& args,
              const std::string* input) {
    const char* bin = std::getenv("KTB_BIN");
    const std::string exe = std::string(bin ? bin : "bin") + "/" + program;
    TempDir io;
    const std::string in_path = io.file("in"), out_path = io.file("out"), err_path = io.file("err");
    // The temporary stream closes at the end of this statement, so the input is on disk before the
    // child starts.
    if (input) std::ofstream(in_path, std::ios::binary) << *input;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input ? in_path.c_str() : "/dev/null", O_RDONLY,
                                     0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // The pointers lead into exe and args, which outlive the spawn call.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    RunResult result;
    pid_t pid;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // A signal to the parent may interrupt the wait, which is then repeated.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A child killed by a signal, or one that never started, leaves exit_code at its initial
        // value.
        if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = slurp(out_path);
    result.err = slurp(err_path);
    return result;
}

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::string s = slurp(path);
    return {s.begin(), s.end()};
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

}  // namespace e2e
