// End-to-end harness for the transfer tools: an emulated keyboard (KBEMU as a separate
// process, on the virtual line or a pseudo-terminal, with its byte log and EEPROM file), a
// runner that starts a tool with the keyboard attached as cable and COM1, the examples
// compiled with ktbc, and the exact progress texts of the tools.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kbemu_process.h"

namespace tools_e2e {

// KBEMU for one test. Options are KBEMU's own (--format, --image, faults ...).
class Keyboard {
  public:
    explicit Keyboard(const std::vector<std::string>& options = {}, bool pty = false);
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;
    // The path to attach as KTBKBD or KTBCOM1 (empty when KBEMU did not start).
    const std::string& path() const;
    // The EEPROM as KBEMU last saved it.
    std::vector<uint8_t> eeprom() const;
    // Bytes KBEMU received and accepted so far (its "<-" log lines).
    std::vector<uint8_t> received() const;
    // Waits until at least `count` bytes were received (the log is written as KBEMU goes, so
    // the bytes a tool sent last may still be on their way when it exits).
    std::vector<uint8_t> received_at_least(size_t count) const;
    // Waits until the last byte received is `last` (the close byte a tool ends with).
    std::vector<uint8_t> received_ending(uint8_t last) const;

  private:
    // The bytes received once `done` holds for them, or after half a minute.
    template <typename Done>
    std::vector<uint8_t> received_when(Done done) const;
    std::unique_ptr<KbemuProcess> process_;
    std::string dir_, log_, eeprom_;
};

struct Result {
    int exit_code = -1;
    std::string out, err;
};

// Runs a tool of $KTB_BIN in `cwd` with KTBKBD and KTBCOM1 set to `line` (a missing device
// when empty) and standard input from /dev/null.
Result run(const std::string& tool, const std::vector<std::string>& args, const std::string& line,
           const std::string& cwd);
// The same, and the tool gets the signal `sig` once `kb` has received `after` bytes.
Result run_signalled(const std::string& tool, const std::vector<std::string>& args,
                     const std::string& line, const std::string& cwd, int sig, const Keyboard& kb,
                     size_t after);

// A scratch directory removed at the end.
class Scratch {
  public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The source tree (KTB_SOURCE, else the checkout this was built from).
std::string source_dir();

// The example sources of examples/ compiled by ktbc into `dir`; returns their base names
// (the images are dir/<name>.ktb).
std::vector<std::string> compile_examples(const std::string& dir);

std::vector<uint8_t> read_file(const std::string& path);
void write_file(const std::string& path, const std::vector<uint8_t>& bytes);
// A key-table image of `size` bytes (magic, size field, patterned data).
std::vector<uint8_t> image(size_t size, uint8_t seed = 1);

// The progress texts before the end text: a download whose counter reached `counter` (4 + data
// bytes sent), an upload of KTBREAD that counted `l` (4 + digits), one of KBREAD that stored
// `n` bytes. On a terminal the marks turn between brackets and `end_on_terminal` gives the end
// text its backspace; elsewhere the line is the label, a blank and the end text.
std::string download_progress(long counter, bool terminal = false);
std::string ktbread_progress(long l, bool terminal = false);
std::string kbread_progress(long n, bool terminal = false);
std::string end_on_terminal(const std::string& text);

}  // namespace tools_e2e
