// Process running and image walking for the end-to-end tests.
#include "ktbc_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ktbc_test {

ScratchDir::ScratchDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "ktbc-XXXXXX").string();
    // mkdtemp replaces the X's inside `templ` itself, so the path is taken from it only after the
    // call.
    if (::mkdtemp(templ.data()) == nullptr) std::abort();
    path = templ;
}

ScratchDir::~ScratchDir() {
    // With an error code, remove_all reports a failed removal there instead of throwing a
    // filesystem error out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::string program(const std::string& name) {
    const char* bin = std::getenv("KTB_BIN");
    return std::string(bin ? bin : "build/bin") + "/" + name;
}

void write_file(const std::string& path, const std::string& data) {
    std::ofstream f(path, std::ios::binary);
    f << data;
}

std::optional<std::string> read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

RunResult run(const std::string& prog, const std::vector<std::string>& args, const std::string& dir,
              const RunOptions& options) {
    // Output goes to files, not pipes, so the parent can simply wait: a program that prints a lot
    // never blocks on a full pipe.
    const std::string out_path = dir + "/.stdout";
    const std::string err_path = dir + "/.stderr";
    pid_t pid = ::fork();
    if (pid == 0) {
        // Opened before the chdir, so that a relative `dir` means the same place here as when the
        // parent reads the files back.
        int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        // Limit, ignored SIGXFSZ and alarm all survive execv. A write past the limit then fails
        // with an error instead of killing the program, while the alarm ends a hanging one by
        // signal, which gives exit code -1. The limit covers the two capture files too.
        rlimit limit{options.file_size_limit, options.file_size_limit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN);
        ::alarm(options.timeout_s);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(prog.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(prog.c_str(), argv.data());
        ::_exit(127);
    }
    RunResult r;
    int status = 0;
    // wait4 gives the usage of this one child; getrusage would give the peak over all children
    // waited for so far.
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.max_rss_kb = usage.ru_maxrss;
    r.out = read_file(out_path).value_or("");
    r.err = read_file(err_path).value_or("");
    ::unlink(out_path.c_str());
    ::unlink(err_path.c_str());
    return r;
}

RunResult compile(const ScratchDir& dir, const std::string& source, Bytes* image) {
    write_file(dir.file("T.KTS"), source);
    // A directory may serve several compilations; without this, a run that writes no image would
    // return the previous one.
    std::filesystem::remove(dir.file("T.ktb"));
    RunResult r = run(program("ktbc"), {"T.KTS"}, dir.path);
    if (image != nullptr) {
        std::optional<std::string> data = read_file(dir.file("T.ktb"));
        image->assign(data ? data->begin() : std::string::const_iterator{},
                      data ? data->end() : std::string::const_iterator{});
    }
    return r;
}

uint16_t get16(const Bytes& img, size_t at) {
    // Out of range reads as 0, which the chain walks below take as the end.
    if (at + 1 >= img.size()) return 0;
    // High byte first: 12 34 gives 0x1234.
    return static_cast<uint16_t>(img[at] << 8 | img[at + 1]);
}

uint16_t entry(const Bytes& img, int key) {
    // The table starts at offset 8 with two bytes per key: key 3 is at 14.
    return get16(img, 8 + 2 * key);
}

std::vector<Record> records(const Bytes& img, int key) {
    std::vector<Record> list;
    // A record is a two-byte link to the next, value, mask, attributes, then content up to a zero
    // byte. The cap of 300 ends a chain that loops.
    for (size_t at = entry(img, key); at >= 0x100 && at + 5 < img.size() && list.size() < 300;
         at = get16(img, at)) {
        Record r{img[at + 2], img[at + 3], img[at + 4], {}};
        for (size_t i = at + 5; i < img.size() && img[i] != 0; ++i) r.content.push_back(img[i]);
        list.push_back(r);
        if (get16(img, at) == 0) break;
    }
    return list;
}

std::optional<Bytes> block(const Bytes& img, int type) {
    size_t at = get16(img, 302);
    // Links must point behind the field at 302, so 0 ends the walk; `guard` stops a loop after 16
    // blocks.
    for (int guard = 0; at > 302 && at + 4 < img.size() && guard < 16; ++guard) {
        if (img[at + 2] == type) {
            // The length byte holds one less than the size: 0 means 1 byte, 0xFF means 256.
            size_t n = img[at + 3] + 1u;
            if (at + 4 + n > img.size()) return std::nullopt;
            return Bytes(img.begin() + at + 4, img.begin() + at + 4 + n);
        }
        at = get16(img, at);
    }
    return std::nullopt;
}

}  // namespace ktbc_test
