// Helpers for end-to-end tests: run a program of the build's bin/ directory and capture its
// output, and work with files in a scratch directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct RunResult {
    int exit_code = -1;  // -1 when the program did not exit normally
    std::string out;     // standard output
    std::string err;     // error output
};

// Runs `program` from $KTB_BIN with the arguments, standard input from /dev/null or from
// `input` when given.
RunResult run(const std::string& program, const std::vector<std::string>& args,
              const std::string* input = nullptr);

// A scratch directory that is removed with everything in it at the end of the test.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

std::vector<uint8_t> read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace e2e
