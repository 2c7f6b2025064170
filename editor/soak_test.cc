// Random-input soak of the whole editor. Each sequence runs run_ktbedit in a child process on
// a scratch directory of example tables, fed seeded random keys and mouse gestures on a fake
// clock, and ends by leaving the program; a crash, a hang, an exit code, a frame or region
// leak or a damaged file fails the sequence and names its seed.
//
// By hand: KTB_SOAK_FIRST=1 KTB_SOAK_COUNT=2000 KTB_SOAK_ACTIONS=1500 KTB_SOAK_JOBS=4 runs more
// sequences in parallel; KTB_SOAK_TRACE=1 prints the events fed, to make a regression script.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "testing/editor_fixture.h"
#include "testing/editor_soak.h"

using namespace keytext;

using namespace editor;

namespace editor_test {
namespace {

using soak::Event;

long env_number(const char* name, long fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::strtol(value, nullptr, 10) : fallback;
}

// The example tables, compiled once: file name and image.
const std::vector<std::pair<std::string, std::vector<uint8_t>>>& example_tables() {
    static const auto tables = [] {
        std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
        const ktbc::Converter convert{text_to_scan_codes, ascii_string_to_bin};
        for (const char* name : {"birch_us", "cedar", "hazel", "german", "all_statements"}) {
            std::ifstream in(std::string(KTB_SOURCE_DIR "/examples/") + name + ".kts");
            std::stringstream text;
            text << in.rdbuf();
            auto compiled = ktbc::compile_text(text.str(), convert);
            EXPECT_TRUE(compiled.fits && compiled.errors == 0) << name;
            std::string file = name;
            for (char& c : file) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            out.emplace_back(file + ".KTB", std::move(compiled.image));
        }
        return out;
    }();
    return tables;
}

// The events of KTB_SOAK_SCRIPT, a file of traced events ("{mouse, word, row, col, buttons,
// after}" lines, "{..., after, true}" for a resize to row x col), to replay instead of random
// input; empty when it is not set.
std::vector<Event> script_from_file() {
    std::vector<Event> events;
    const char* path = std::getenv("KTB_SOAK_SCRIPT");
    if (!path || !*path) return events;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        char mouse[8] = {};
        unsigned word = 0;
        long long after = 0;
        Event e;
        int buttons = 0;
        char resize[8] = {};
        const int n = std::sscanf(line.c_str(), " {%5[a-z], %x, %d, %d, %d, %lld, %5[a-z]}", mouse,
                                  &word, &e.row, &e.col, &buttons, &after, resize);
        if (n < 6) continue;
        e.resize = n == 7 && std::string_view(resize) == "true";
        e.mouse = std::string_view(mouse) == "true";
        e.word = static_cast<uint16_t>(word);
        e.buttons = static_cast<uint8_t>(buttons);
        e.after_us = after;
        events.push_back(e);
    }
    return events;
}

// One sequence under way in a child process.
struct Child {
    uint32_t seed = 0;
    pid_t pid = -1;
    int pidfd = -1;
    int report = -1;  // the child writes the number of events it fed here
    int64_t started_ms = 0;
    std::unique_ptr<ScratchDir> scratch;
    soak::Files before;
};

int64_t real_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000 + t.tv_nsec / 1'000'000;
}

class SoakTest : public EditorTest {
  protected:
    // Real time a sequence may take; the child stops itself with a backtrace 5 s before.
    static int64_t limit_ms() { return std::max(10'000L, env_number("KTB_SOAK_LIMIT_MS", 30'000)); }
    // Starts the sequence of `seed` (random actions, or `script` when not empty).
    Child start(uint32_t seed, size_t actions, const std::vector<Event>& script) {
        Child c;
        c.seed = seed;
        c.scratch = std::make_unique<ScratchDir>();
        std::vector<std::string> names;
        for (const auto& [name, image] : example_tables()) {
            EXPECT_EQ(platform::write_file_atomic(c.scratch->path + "/" + name, image), 0);
            names.push_back(name);
        }
        // Files that cannot be loaded, for the requester to offer: a cut image, an empty file,
        // noise after the magic, a directory named as a table; and convert table texts.
        const auto& first = example_tables().front().second;
        const std::string noise = "Halv\x02\xF2\x7F\xFF" + std::string(300, '\xA5');
        const std::pair<const char*, std::string> odd[] = {
            {"CUT.KTB", std::string(first.begin(), first.begin() + 200)},
            {"EMPTY.KTB", ""},
            {"NOISE.KTB", noise},
            {"CONVERT.TXT", "ASCII(84) = 1A 9A 12 92 \nASCII(E1) = 0C 8C \n"},
            {"BROKEN.TXT", "ASCII(84) = 1A 9A\nnot an entry\n"},
        };
        for (const auto& [name, bytes] : odd) {
            EXPECT_EQ(platform::write_file_atomic(
                          c.scratch->path + "/" + name,
                          std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())),
                      0);
        }
        std::filesystem::create_directory(c.scratch->path + "/DIR.KTB");
        c.before = soak::read_files(c.scratch->path);
        std::fflush(nullptr);
        int report[2] = {-1, -1};
        EXPECT_EQ(pipe2(report, O_CLOEXEC), 0);
        c.pid = fork();
        if (c.pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            soak::SoakConsole console(seed, actions, script);
            console.trace = env_number("KTB_SOAK_TRACE", 0) != 0;
            soak::limit_real_time(static_cast<unsigned>(limit_ms() / 1000 - 5));
            const int code = soak::run_editor(console, seed, c.scratch->path, names);
            const size_t fed = console.fed.size();
            if (write(report[1], &fed, sizeof fed) != sizeof fed) _exit(6);
            std::fflush(nullptr);
            _exit(code);
        }
        close(report[1]);
        c.report = report[0];
        c.pidfd = static_cast<int>(syscall(SYS_pidfd_open, c.pid, 0));
        c.started_ms = real_ms();
        return c;
    }

    // Collects a finished (or hung) child: its fault, empty when the sequence passed.
    std::string finish(Child& c, bool hung) {
        std::string fault;
        if (hung) {
            kill(c.pid, SIGKILL);
            fault = "hang (no end within the real-time limit)\n";
        }
        int status = 0;
        waitpid(c.pid, &status, 0);
        close(c.pidfd);
        size_t fed = 0;
        if (read(c.report, &fed, sizeof fed) == sizeof fed) events_fed += fed;
        close(c.report);
        if (!hung && WIFSIGNALED(status)) {
            fault += "killed by signal " + std::to_string(WTERMSIG(status)) + " (see the output)\n";
        } else if (!hung && WEXITSTATUS(status) != 0) {
            fault += "fault " + std::to_string(WEXITSTATUS(status)) + " (see the output)\n";
        }
        const soak::Files after = soak::read_files(c.scratch->path);
        for (const auto& [name, bytes] : after) {
            const auto old = c.before.find(name);
            files_written += old == c.before.end() || old->second != bytes;
        }
        fault += soak::check_files(c.before, after);
        return fault;
    }

    // Runs the seeds first..first+count-1, `jobs` at a time; returns the faults by seed.
    std::map<uint32_t, std::string> run_seeds(uint32_t first, uint32_t count, size_t actions,
                                              int jobs, const std::vector<Event>& script = {}) {
        const int64_t limit_ms = this->limit_ms();
        std::map<uint32_t, std::string> faults;
        std::vector<Child> running;
        uint32_t next = first;
        while (next < first + count || !running.empty()) {
            while (next < first + count && static_cast<int>(running.size()) < jobs) {
                running.push_back(start(next++, actions, script));
            }
            std::vector<pollfd> fds;
            for (const Child& c : running) fds.push_back({c.pidfd, POLLIN, 0});
            const int64_t now = real_ms();
            int64_t wait_ms = limit_ms;
            for (const Child& c : running) {
                wait_ms = std::min(wait_ms, std::max<int64_t>(0, c.started_ms + limit_ms - now));
            }
            ::poll(fds.data(), fds.size(), static_cast<int>(wait_ms));
            for (size_t i = running.size(); i-- > 0;) {
                const bool ended = fds[i].revents != 0;
                const bool hung = !ended && real_ms() >= running[i].started_ms + limit_ms;
                if (!ended && !hung) continue;
                if (std::string f = finish(running[i], hung); !f.empty()) {
                    faults[running[i].seed] = f;
                }
                running.erase(running.begin() + static_cast<long>(i));
            }
        }
        return faults;
    }

    size_t events_fed = 0;
    size_t files_written = 0;  // new or changed files after the runs

    void expect_clean(const std::map<uint32_t, std::string>& faults) {
        for (const auto& [seed, fault] : faults) {
            ADD_FAILURE() << "seed " << seed << " (rerun: KTB_SOAK_FIRST=" << seed
                          << " KTB_SOAK_COUNT=1 KTB_SOAK_TRACE=1):\n"
                          << fault;
        }
    }
};

TEST_F(SoakTest, RandomSequencesLeaveTheEditorAndTheFilesWhole) {
    const auto first = static_cast<uint32_t>(env_number("KTB_SOAK_FIRST", 1));
    const auto count = static_cast<uint32_t>(env_number("KTB_SOAK_COUNT", 16));
    const auto actions = static_cast<size_t>(env_number("KTB_SOAK_ACTIONS", 500));
    const int jobs = static_cast<int>(std::clamp(env_number("KTB_SOAK_JOBS", 2), 1L, 4L));
    const int64_t start_ms = real_ms();
    expect_clean(run_seeds(first, count, actions, jobs, script_from_file()));
    std::printf("soak: %u sequences, %zu events, %zu files written, in %lld ms\n", count,
                events_fed, files_written, static_cast<long long>(real_ms() - start_ms));
}

// The file checks tell a whole file from a damaged one.
TEST_F(SoakTest, FileChecksFindDamagedAndStrayFiles) {
    const std::vector<uint8_t> image = example_tables().front().second;
    const auto bytes = [](std::string_view text) {
        return std::vector<uint8_t>(text.begin(), text.end());
    };
    const soak::Files before = {{"A.KTB", image}, {"GONE.KTB", image}};
    soak::Files after = {
        {"A.KTB", std::vector<uint8_t>(image.begin(), image.end() - 1)},  // cut short
        {"B.", image},                                                    // whole, odd name
        {".C.KTB.tmp123.0", image},
        {"L.KTS", bytes("TYPE BIR\nA01: \"\\\\{Shift+LO\"\n")},
        {"M.KTS", bytes("TYPE BIR\nA01: \"a\"\n")},
        {"T.TXT", bytes("ASCII(84) = 1A")},
        {"KTBEDIT.CFG", bytes("Halv\x01\x00\x00")},
        {"PRINTER.OUT", bytes("no line end")},
    };
    const std::string faults = soak::check_files(before, after);
    for (const char* name : {"A.KTB: image size", "GONE.KTB: removed", ".C.KTB.tmp123.0: stray",
                             "L.KTS: listing does not compile", "T.TXT: text file",
                             "KTBEDIT.CFG: not a configuration"}) {
        EXPECT_NE(faults.find(name), std::string::npos) << name << " in\n" << faults;
    }
    for (const char* name : {"B.:", "M.KTS:", "PRINTER.OUT:"}) {
        EXPECT_EQ(faults.find(name), std::string::npos) << name << " in\n" << faults;
    }
}

// Seeds whose random sequences of 1500 actions once wrote listings the compiler refused (a
// module string in byte notation, an empty hot key).
TEST_F(SoakTest, SeedsThatOnceFailedRunClean) {
    for (uint32_t seed : {384u, 1297u, 12984u, 13869u, 13930u, 16590u, 16836u, 28772u})
        expect_clean(run_seeds(seed, 1, 1500, 1, {}));
}

// Sequences the soak found faults with, cut down to the events that still showed them.
TEST_F(SoakTest, FoundSequencesRunClean) {
    struct Found {
        const char* what;
        uint32_t seed;  // decides the keyboard and the table opened
        std::vector<Event> events;
    };
    const Found found[] = {
        // A01 of CEDAR.KTB edited to "\\LO" (a backslash, then capitals) and listed to a
        // file: the listing showed "\\{Shift+LO", which does not compile.
        {"listing of a backslash before capitals",
         2882,
         {
             {false, 0x011B, 1, 1, 0, 54876},
             {false, 0x1200, 1, 1, 0, 68948},
             {false, 0x1C0D, 1, 1, 0, 0},
             {false, 0x1C0D, 1, 1, 0, 28523},
             {true, 0, 24, 80, 2, 72457},
             {true, 0, 4, 70, 0, 236192},
             {false, 0x011B, 1, 1, 0, 0},
             {false, 0x2B5C, 1, 1, 0, 0},
             {false, 0x264C, 1, 1, 0, 0},
             {false, 0x184F, 1, 1, 0, 75903},
             {false, 0x1C0D, 1, 1, 0, 0},
             {false, 0x7100, 1, 1, 0, 90864},
             {true, 0, 21, 36, 1, 80530},
             {true, 0, 4, 3, 0, 269416},
             {false, 0x011B, 1, 1, 0, 0},
             {false, 0x2600, 1, 1, 0, 79844},
             {false, 0x2166, 1, 1, 0, 0},
         }},
    };
    for (const Found& f : found) {
        SCOPED_TRACE(f.what);
        expect_clean(run_seeds(f.seed, 1, 0, 1, f.events));
    }
}

}  // namespace
}  // namespace editor_test
