// The transfer tools' end-to-end harness.
#include "tools_harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

// Starts an emulated keyboard and the command-line tools as separate processes, then collects what
// both sides did. A Keyboard owns the emulator with its log and EEPROM file. Its path is handed to
// run() or run_signalled(), which both go through spawn() and reach the tool only by environment
// variables. The received bytes are read back from the emulator's log, which may lag behind the
// tool, so the waiting variants poll it. The remaining functions build test tables and the exact
// progress text a tool is expected to print.
extern char** environ;

namespace tools_e2e {

namespace {

std::string bin_dir() {
    const char* b = std::getenv("KTB_BIN");
    return b ? b : "build/bin";
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty, so callers cannot tell a missing file from an
    // empty one.
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string make_temp_dir() {
    // A writable array, because mkdtemp replaces the X's in place. On failure the result is an
    // empty string, which the destructors test before removing anything.
    char t[] = "/tmp/ktb_tools_XXXXXX";
    return mkdtemp(t) ? t : "";
}

constexpr const char* kSpinner = "-\\|/";

}  // namespace

Keyboard::Keyboard(const std::vector<std::string>& options, bool pty) {
    dir_ = make_temp_dir();
    log_ = dir_ + "/log";
    eeprom_ = dir_ + "/eeprom";
    std::vector<std::string> args{"--verbose", "--eeprom", eeprom_};
    if (pty) {
        args.push_back("--pty");
    } else {
        args.insert(args.end(), {"--socket", dir_ + "/kb.sock"});
    }
    args.insert(args.end(), options.begin(), options.end());
    process_ = std::make_unique<KbemuProcess>(bin_dir(), args, log_);
}

Keyboard::~Keyboard() {
    // The emulator object goes first, because its log and EEPROM file lie in the directory removed
    // next.
    process_.reset();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

const std::string& Keyboard::path() const {
    return process_->path();
}

std::vector<uint8_t> Keyboard::eeprom() const {
    return read_file(eeprom_);
}

std::vector<uint8_t> Keyboard::received() const {
    std::istringstream in(slurp(log_));
    std::vector<uint8_t> bytes;
    for (std::string line; std::getline(in, line);) {
        // Only lines starting with "<- " count, and the hex number after the prefix is the byte:
        // "<- F4" gives 0xF4.
        if (line.rfind("<- ", 0) == 0)
            bytes.push_back(static_cast<uint8_t>(std::stoul(line.substr(3), nullptr, 16)));
    }
    return bytes;
}

// Reads the whole log again every 5 ms until the condition holds. After 30 seconds it returns
// whatever is there, so the caller still has to check the result, which may be empty.
template <typename Done>
std::vector<uint8_t> Keyboard::received_when(Done done) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        auto bytes = received();
        if (done(bytes) || std::chrono::steady_clock::now() > until) return bytes;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::vector<uint8_t> Keyboard::received_at_least(size_t count) const {
    return received_when([count](const std::vector<uint8_t>& b) { return b.size() >= count; });
}

std::vector<uint8_t> Keyboard::received_ending(uint8_t last) const {
    return received_when(
        [last](const std::vector<uint8_t>& b) { return !b.empty() && b.back() == last; });
}

namespace {
// With sig 0 or no keyboard it simply waits for the tool to end. Output goes to files in a
// directory of its own, so that cwd holds nothing but the test's and the tool's files.
Result spawn(const std::string& tool, const std::vector<std::string>& args, const std::string& line,
             const std::string& cwd, int sig, const Keyboard* kb, size_t after) {
    Scratch io;
    const std::string out_path = io.file("out"), err_path = io.file("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    const std::string exe = bin_dir() + "/" + tool;
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The keyboard as cable and COM1; a missing device when there is none.
    const std::string where = line.empty() ? io.file("no-such-device") : line;
    std::vector<std::string> env{"KTBKBD=" + where, "KTBCOM1=" + where,
                                 "KTBCOM2=" + io.file("no-such-device")};
    // rfind(name, 0) is 0 exactly when the entry starts with that name, so an entry is copied only
    // if it is none of the three set above. Inherited settings therefore cannot compete with them.
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("KTBKBD=", 0) && v.rfind("KTBCOM1=", 0) && v.rfind("KTBCOM2=", 0))
            env.push_back(v);
    }
    // These pointers refer into env's strings, so env must not change from here until the spawn.
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    Result r;
    pid_t pid;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        if (sig && kb) {
            // The signal goes once the exchange is under way (or the tool has ended).
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            // WNOHANG returns 0 while the tool still runs. If it ends early, this call reaps it,
            // fills status and no signal is sent.
            while (waitpid(pid, &status, WNOHANG) == 0) {
                if (kb->received().size() >= after || std::chrono::steady_clock::now() > until) {
                    kill(pid, sig);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        // Retries when interrupted. If the loop above already reaped the tool, this fails with
        // ECHILD and the status collected there stays in use.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A tool killed by a signal, or one that never started, leaves exit_code at its initial
        // value.
        if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = slurp(out_path);
    r.err = slurp(err_path);
    return r;
}
}  // namespace

Result run(const std::string& tool, const std::vector<std::string>& args, const std::string& line,
           const std::string& cwd) {
    return spawn(tool, args, line, cwd, 0, nullptr, 0);
}

Result run_signalled(const std::string& tool, const std::vector<std::string>& args,
                     const std::string& line, const std::string& cwd, int sig, const Keyboard& kb,
                     size_t after) {
    return spawn(tool, args, line, cwd, sig, &kb, after);
}

Scratch::Scratch() : path_(make_temp_dir()) {}

Scratch::~Scratch() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string source_dir() {
    const char* src = std::getenv("KTB_SOURCE");
    if (!src) src = KTB_SOURCE_DIR;
    return src ? src : ".";
}

std::vector<std::string> compile_examples(const std::string& dir) {
    const std::filesystem::path examples = std::filesystem::path(source_dir()) / "examples";
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(examples, ec)) {
        if (e.path().extension() != ".kts") continue;
        const std::string name = e.path().stem().string();
        std::filesystem::copy_file(e.path(), dir + "/" + name + ".kts",
                                   std::filesystem::copy_options::overwrite_existing, ec);
        // The empty line means no keyboard: the device variables name a missing file. Examples
        // that fail to compile are left out of the result.
        if (run("ktbc", {name + ".kts"}, "", dir).exit_code == 0) names.push_back(name);
    }
    // Directory iteration has no defined order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<uint8_t> read_file(const std::string& path) {
    const std::string s = slurp(path);
    return {s.begin(), s.end()};
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Fills the table with a seed-dependent pattern, then writes the magic and the size, high byte
// first: 400 is 0190h, so bytes 6 and 7 become 01 and 90. The size must be at least 8 for these
// writes to stay inside the vector.
std::vector<uint8_t> image(size_t size, uint8_t seed) {
    std::vector<uint8_t> img(size);
    for (size_t i = 0; i < size; ++i) img[i] = static_cast<uint8_t>(i * 7 + seed);
    img[0] = 'H', img[1] = 'a', img[2] = 'l', img[3] = 'v';
    img[6] = static_cast<uint8_t>(size >> 8);
    img[7] = static_cast<uint8_t>(size);
    return img;
}

std::string download_progress(long counter, bool terminal) {
    if (!terminal) return "Downloading ";
    // The two backspaces put the cursor on the blank between the parentheses, where the spinner
    // turns.
    std::string s = "Downloading ( )\b\b";
    // One spinner step per multiple of 32, each followed by a backspace so that the next
    // overwrites it. A counter of 53 passes only 32 and shows one backslash; 400 gives 12 steps.
    for (long c = 5; c <= counter; ++c)
        if (c % 32 == 0) s += {kSpinner[(c / 32) % 4], '\b'};
    return s;
}

std::string ktbread_progress(long l, bool terminal) {
    std::string s = "Uploading ";
    // The same step of 32 but without parentheses: 796 gives 24 steps. Off a terminal the loop
    // never runs.
    for (long c = 5; terminal && c <= l; ++c)
        if (c % 32 == 0) s += {kSpinner[(c / 32) % 4], '\b'};
    return s;
}

std::string kbread_progress(long n, bool terminal) {
    if (!terminal) return "Uploading ";
    std::string s = "Uploading ( )\b\b";
    // Here a step takes 64 counts, so 49 shows no spinner character yet.
    for (long c = 1; c <= n; ++c)
        if (c % 64 == 0) s += {kSpinner[(c / 64) % 4], '\b'};
    return s;
}

std::string end_on_terminal(const std::string& text) {
    // After a spinner in parentheses the cursor rests on the spinner's place; one more backspace
    // makes the text start over the opening parenthesis.
    return "\b" + text;
}

}  // namespace tools_e2e
