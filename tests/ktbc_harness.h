// Runs ktbc (and other programs of build/bin) in a scratch directory and reads what they left:
// standard output, error output, exit code and files. Also walks compiled images.
#pragma once

#include <sys/resource.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ktbc_test {

using Bytes = std::vector<uint8_t>;

// A fresh directory that is removed with everything in it.
struct ScratchDir {
    std::string path;
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }
};

struct RunResult {
    int exit_code = -1;  // -1 when the program did not exit normally (signal, time-out)
    std::string out;
    std::string err;
    long max_rss_kb = 0;
};

struct RunOptions {
    rlim_t file_size_limit = RLIM_INFINITY;  // RLIMIT_FSIZE of the program
    unsigned timeout_s = 60;
};

// Path of a program in build/bin.
std::string program(const std::string& name);

// Runs `prog` with `args` in directory `dir`.
RunResult run(const std::string& prog, const std::vector<std::string>& args, const std::string& dir,
              const RunOptions& options = {});

void write_file(const std::string& path, const std::string& data);
std::optional<std::string> read_file(const std::string& path);

// The banner ktbc prints first.
inline constexpr const char* kBanner = "HALV KTB-COMPILER Version 4.60 (8132) \n";

// Writes `source` to <dir>/T.KTS, runs ktbc on it and returns the result; `image` receives
// T.ktb when it was written.
RunResult compile(const ScratchDir& dir, const std::string& source, Bytes* image = nullptr);

// A level record as found in an image.
struct Record {
    uint8_t value, mask, attributes;
    Bytes content;
    bool operator==(const Record&) const = default;
};

uint16_t get16(const Bytes& img, size_t at);
// The key pointer entry of `key`.
uint16_t entry(const Bytes& img, int key);
// The records of `key` in chain order (empty for unassigned and short entries).
std::vector<Record> records(const Bytes& img, int key);
// Data of the first extension block of `type`, if there is one.
std::optional<Bytes> block(const Bytes& img, int type);

}  // namespace ktbc_test
