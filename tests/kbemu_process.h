// Runs KBEMU as a separate process for end-to-end tests and benchmarks: starts it, reads the
// path it names on its first output line, stops it with SIGTERM.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

class KbemuProcess {
  public:
    // `bin_dir` holds KBEMU; `args` are its options; its error output goes to `err_file` when
    // one is named. path() is empty when it did not start.
    KbemuProcess(const std::string& bin_dir, const std::vector<std::string>& args,
                 const std::string& err_file = "") {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            if (!err_file.empty()) {
                const int e = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (e >= 0) dup2(e, 2);
            }
            close(out[0]);
            close(out[1]);
            std::vector<std::string> all{bin_dir + "/KBEMU"};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') path_.push_back(c);
        close(out[0]);
    }
    ~KbemuProcess() { stop(); }
    const std::string& path() const { return path_; }
    pid_t pid() const { return pid_; }
    // Stops it; returns its exit status (-1 when it was not running).
    int stop() {
        if (pid_ <= 0) return -1;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    KbemuProcess(const KbemuProcess&) = delete;
    KbemuProcess& operator=(const KbemuProcess&) = delete;

    static std::string bin_dir() {
        const char* b = std::getenv("KTB_BIN");
        return b ? b : "build/bin";
    }

  private:
    pid_t pid_ = -1;
    std::string path_;
};
