// Random-input soak of the whole editor: a scripted console that feeds seeded random keys and
// mouse gestures (or a fixed list of events) to run_ktbedit and then leaves the program with
// Esc and the answers of its questions; a scratch directory holding example tables; and the
// checks of what a run left behind (files, frames, mouse regions). Shared by the soak test and
// the fuzz target, so it uses no test framework.
#pragma once

#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compile_text.h"
#include "core/image_layout.h"
#include "core/image_writer.h"
#include "core/table_state.h"
#include "editor/files/file_commands.h"
#include "editor/files/requester.h"
#include "editor/startup.h"
#include "editor/undo.h"
#include "emulator/emu_line.h"
#include "emulator/keyboard.h"
#include "kblink/link.h"
#include "keytext/text_to_content.h"
#include "platform/files.h"
#include "platform/headless_console.h"
#include "tui/frame.h"
#include "tui/mouse.h"

namespace soak {

// One scripted input: a key word, or a mouse report (pointer at row/col, buttons held after).
struct Event {
    bool mouse = false;
    uint16_t word = 0;
    int row = 1, col = 1;
    uint8_t buttons = 0;
    int64_t after_us = 0;
    bool resize = false;  // the terminal takes the size row x col
};

inline std::string describe(const Event& e) {
    char line[80];
    if (e.resize) {
        std::snprintf(line, sizeof line, "{false, 0, %d, %d, 0, %lld, true}", e.row, e.col,
                      static_cast<long long>(e.after_us));
    } else if (e.mouse) {
        std::snprintf(line, sizeof line, "{true, 0, %d, %d, %d, %lld}", e.row, e.col, e.buttons,
                      static_cast<long long>(e.after_us));
    } else {
        std::snprintf(line, sizeof line, "{false, 0x%04X, 1, 1, 0, %lld}", e.word,
                      static_cast<long long>(e.after_us));
    }
    return line;
}

// Random input covering the editor's keys and the mouse: seeded, or drawn from given bytes
// (a fuzzer's input; zeros once they are used up).
class Generator {
  public:
    explicit Generator(uint32_t seed) : rng_(seed) {}
    explicit Generator(std::span<const uint8_t> bytes) : bytes_(bytes), from_bytes_(true) {}
    bool exhausted() const { return from_bytes_ && next_byte_ >= bytes_.size(); }

    // Appends the events of one random action (a key, or a mouse gesture of several reports).
    void next(std::vector<Event>& out) {
        const int pick = below(100);
        if (pick < 14) return gesture(out);
        if (pick == 14) return resize(out);
        if (pick >= 90 && pick < 96 && below(2) == 0) return undo_redo(out);
        Event e;
        e.after_us = delay();
        e.word = pick < 44   ? printable()
                 : pick < 56 ? navigation()
                 : pick < 63 ? 0x1C0D  // Enter
                 : pick < 70 ? 0x011B  // Esc
                 : pick < 82 ? function_key()
                 : pick < 90 ? alt_letter()
                 : pick < 96 ? ctrl_key()
                             : odd_word();
        out.push_back(e);
    }
    int below(int n) { return static_cast<int>(draw() % static_cast<uint32_t>(n)); }

  private:
    int64_t delay() {
        const int p = below(100);
        if (p < 70) return 0;
        if (p < 95) return below(100'000);
        return below(3'000'000);
    }
    // A character with its US scan code; now and then a character above 127 (Alt+keypad).
    uint16_t printable() {
        static constexpr std::string_view kRows[] = {
            "1234567890-=", "qwertyuiop[]", "asdfghjkl;'`",  "\\zxcvbnm,./",
            "!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?",
        };
        static constexpr uint8_t kFirstScan[] = {0x02, 0x10, 0x1E, 0x2B};
        if (below(20) == 0) return static_cast<uint16_t>(0x80 + below(128));
        if (below(10) == 0) return 0x3920;  // space
        const int row = below(8);
        const int col = below(static_cast<int>(kRows[row].size()));
        const int scan = kFirstScan[row % 4] + col;
        return static_cast<uint16_t>(scan << 8 | static_cast<uint8_t>(kRows[row][col]));
    }
    uint16_t navigation() {
        static constexpr uint16_t kKeys[] = {
            0x4800, 0x5000, 0x4B00, 0x4D00, 0x4900, 0x5100, 0x4700, 0x4F00, 0x0F09,
            0x0F00, 0x5200, 0x5300, 0x0E08, 0x7300, 0x7400, 0x7700, 0x7500, 0x8400,
            0x7600, 0x8D00, 0x9100, 0x9B00, 0x9D00, 0x9700, 0x9F00, 0x4C00, 0x3920,
        };
        return kKeys[below(std::size(kKeys))];
    }
    // F1-F12 plain, with Shift, Ctrl and Alt.
    uint16_t function_key() {
        const int n = below(12), form = below(4);
        if (n < 10) {
            static constexpr uint8_t kBase[] = {0x3B, 0x54, 0x5E, 0x68};
            return static_cast<uint16_t>((kBase[form] + n) << 8);
        }
        static constexpr uint8_t kBase[] = {0x85, 0x87, 0x89, 0x8B};
        return static_cast<uint16_t>((kBase[form] + n - 10) << 8);
    }
    static uint8_t letter_scan(int letter) {
        static constexpr uint8_t kScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                              0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                              0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
        return kScan[letter];
    }
    uint16_t alt_letter() {
        if (below(8) == 0) return static_cast<uint16_t>((0x78 + below(12)) << 8);  // Alt+digit
        return static_cast<uint16_t>(letter_scan(below(26)) << 8);
    }
    uint16_t ctrl_key() {
        const int letter = below(26);
        return static_cast<uint16_t>(letter_scan(letter) << 8 | (letter + 1));
    }
    // Words the editor never names: unknown scan codes, Ctrl+@, keypad keys. (The console never
    // delivers the word 0, which the key loops take for "no key".)
    uint16_t odd_word() {
        static constexpr uint16_t kWords[] = {0x0300, 0x00FF, 0xE00D, 0x372A, 0x4A2D,
                                              0x4E2B, 0xE02F, 0x0100, 0xFFFF, 0x5400};
        return kWords[below(std::size(kWords))];
    }
    // Ctrl+Z, or now and then Ctrl+Y, once or a few times in a row.
    void undo_redo(std::vector<Event>& out) {
        const uint16_t word = below(3) != 0 ? 0x2C1A : 0x1519;
        for (int n = 1 + below(4); n > 0; --n) out.push_back({false, word, 1, 1, 0, delay()});
    }
    // The terminal shrinks, below the screen's size or not, and grows back (or larger).
    void resize(std::vector<Event>& out) {
        Event shrink;
        shrink.resize = true;
        shrink.row = 10 + below(30);
        shrink.col = 40 + below(80);
        shrink.after_us = delay();
        out.push_back(shrink);
        Event grow = shrink;
        grow.row = below(2) ? 25 : 25 + below(20);
        grow.col = below(2) ? 80 : 80 + below(60);
        grow.after_us = below(2'000'000);
        out.push_back(grow);
    }
    void gesture(std::vector<Event>& out) {
        const uint8_t button = below(5) == 0 ? 2 : 1;
        int row = 1 + below(25), col = 1 + below(80);
        out.push_back({true, 0, row, col, button, delay()});
        for (int moves = below(4); moves > 0; --moves) {
            row = std::clamp(row + below(7) - 3, 1, 25);
            col = std::clamp(col + below(21) - 10, 1, 80);
            out.push_back({true, 0, row, col, button, below(200'000)});
        }
        if (below(10) != 0) out.push_back({true, 0, row, col, 0, below(300'000)});
    }
    uint32_t draw() {
        if (!from_bytes_) return rng_();
        uint32_t v = 0;
        for (int i = 0; i < 3; ++i) {
            v = v << 8 | (next_byte_ < bytes_.size() ? bytes_[next_byte_] : 0);
            ++next_byte_;
        }
        return v;
    }
    std::mt19937 rng_;
    std::span<const uint8_t> bytes_;
    size_t next_byte_ = 0;
    bool from_bytes_ = false;
};

// Where the program is, for the report of a hang (addresses: addr2line -f -C -e BINARY).
inline void print_backtrace() {
    void* frames[48];
    backtrace_symbols_fd(frames, backtrace(frames, 48), STDERR_FILENO);
}

// A run that takes longer than `seconds` of real time stops with its backtrace.
inline void limit_real_time(unsigned seconds) {
    signal(SIGALRM, [](int) {
        static constexpr char kText[] = "soak: hang: no end within the real-time limit\n";
        if (write(STDERR_FILENO, kText, sizeof kText - 1) < 0) _exit(7);
        print_backtrace();
        _exit(7);
    });
    alarm(seconds);
}

// The console of a soak run. Feeds the input one action at a time while the program waits for
// it, answers the exit question with "n" while random input lasts, then leaves: Esc until the
// exit question shows, then "y" to it. Records the frame depth and the
// mouse regions each time the exit question waits, so that a leak shows as a difference.
class SoakConsole : public platform::HeadlessConsole {
  public:
    // Random input of `actions` actions from `seed`, or the fixed `script` when one is given.
    SoakConsole(uint32_t seed, size_t actions, std::vector<Event> script = {})
        : gen_(seed), actions_(actions), script_events_(std::move(script)) {}
    // Random input drawn from `bytes` until they are used up.
    explicit SoakConsole(std::span<const uint8_t> bytes) : gen_(bytes), actions_(bytes.size()) {}

    bool trace = false;
    std::vector<Event> fed;

  protected:
    void pull(int64_t timeout_us) override {
        if (++pulls_ > kMaxPulls) stop("busy loop: the program polls without taking input");
        // Input comes only while the program waits for it: a look without waiting (draining
        // the keyboard, say) finds nothing new, as at a real keyboard.
        if (timeout_us != 0 && pending() == 0 && queue_.empty()) {
            pulls_ = 0;
            feed();
        }
        HeadlessConsole::pull(timeout_us);
    }

  private:
    static constexpr size_t kMaxPulls = 20'000'000;
    static constexpr int kMaxExitKeys = 200;

    bool shows(std::string_view s) const {
        for (int r = 1; r <= rows(); ++r) {
            if (text(r).find(s) != std::string::npos) return true;
        }
        return false;
    }
    static int depth() {
        int d = 0;
        for (int h = tui::top_frame; h != 0 && d < 100; h = tui::frame_below[h]) ++d;
        return d;
    }
    [[noreturn]] void stop(const std::string& why) {
        std::fprintf(stderr, "soak: %s after %zu events\n", why.c_str(), fed.size());
        for (int r = 1; r <= rows(); ++r) {
            std::string row = text(r);
            std::replace(row.begin(), row.end(), '\0', ' ');
            std::fprintf(stderr, "| %s\n", row.c_str());
        }
        std::fflush(stderr);
        print_backtrace();
        std::abort();  // a crash to the fuzzer and to the parent of a soak sequence
    }
    void push(const Event& e) {
        if (trace) std::fprintf(stderr, "    %s,\n", describe(e).c_str());
        fed.push_back(e);
        if (e.resize) {
            resize(e.row, e.col, e.after_us);
        } else if (e.mouse) {
            mouse(e.row, e.col, e.buttons, e.after_us);
        } else {
            key(e.word, 0, e.after_us);
        }
    }
    void feed() {
        const bool exit_question = shows("Do you want to exit (Y/n)");
        if (exit_question) {
            const std::pair<int, int> now{depth(), tui::region_count()};
            if (!at_exit_question_) at_exit_question_ = now;
            if (now != *at_exit_question_) {
                stop("frames/regions at the exit question were " +
                     std::to_string(at_exit_question_->first) + "/" +
                     std::to_string(at_exit_question_->second) + ", now " +
                     std::to_string(now.first) + "/" + std::to_string(now.second));
            }
        }
        const bool random_left = done_ < actions_ && !gen_.exhausted();
        if (script_events_.empty() ? random_left : next_script_ < script_events_.size()) {
            if (exit_question && script_events_.empty()) {
                ++done_;
                push({false, 0x316E});  // 'n': stay
                return;
            }
            std::vector<Event> action;
            if (script_events_.empty()) {
                gen_.next(action);
                ++done_;
            } else {
                action.push_back(script_events_[next_script_++]);
            }
            for (const Event& e : action) push(e);
            return;
        }
        if (++exit_keys_ > kMaxExitKeys) stop("hang: the program does not leave");
        // A button still held from the random input: while it is, keys go unread.
        if (exit_keys_ == 1) push({true, 0, 25, 80, 0, 0});
        // "y" to the exit question; Esc otherwise (it also answers the save question with no).
        // The question may stand under a help window that only Esc closes: a question still
        // there after "y" gets Esc.
        const bool yes = exit_question && !said_yes_;
        said_yes_ = yes;
        push({false, static_cast<uint16_t>(yes ? 0x1579 : 0x011B)});
    }

    Generator gen_;
    size_t actions_;
    size_t done_ = 0;
    std::vector<Event> script_events_;
    size_t next_script_ = 0;
    int exit_keys_ = 0;
    bool said_yes_ = false;
    size_t pulls_ = 0;
    std::optional<std::pair<int, int>> at_exit_question_;
};

// The files of a directory and their bytes.
using Files = std::map<std::string, std::vector<uint8_t>>;

inline Files read_files(const std::string& dir) {
    Files files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        std::vector<uint8_t> bytes;
        platform::read_file(e.path().string(), bytes, 1 << 20);
        files[e.path().filename().string()] = std::move(bytes);
    }
    return files;
}

inline std::string upper_extension(const std::string& name) {
    const size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

// What is wrong with a file the run wrote; empty when it is whole.
inline std::string check_written(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string ext = upper_extension(name);
    if (name.find(".tmp") != std::string::npos) return "stray temporary file";
    const bool magic =
        bytes.size() >= 4 &&
        std::string_view(reinterpret_cast<const char*>(bytes.data()), 4) == image::kMagic;
    // An image saved under a name of its own choosing ("B.") is still an image.
    if (ext == ".KTB" || (magic && ext != ".CFG")) {
        if (bytes.size() < image::kHeaderSize || !magic) return "not a key-table image";
        const size_t size = bytes[image::kSizeField] << 8 | bytes[image::kSizeField + 1];
        if (size != bytes.size())
            return "image size field " + std::to_string(size) + " but file size " +
                   std::to_string(bytes.size());
        return "";
    }
    if (ext == ".CFG") {
        return (bytes.size() == 8 || bytes.size() == 16) && magic ? "" : "not a configuration file";
    }
    if (ext == ".OUT") return "";  // the printer: appended to
    if (bytes.empty() || bytes.back() != '\n') {
        return "text file not ending in a line end: \"" +
               std::string(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 60)) +
               "\"";
    }
    if (ext == ".KTS") {
        const ktbc::Converter convert{keytext::text_to_scan_codes, keytext::ascii_string_to_bin};
        const auto compiled = ktbc::compile_text(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), convert);
        if (compiled.errors != 0) return "listing does not compile:\n" + compiled.diagnostics;
    }
    return "";
}

// Compares the scratch directory after a run with its start: every file there at the start
// is still there, and each new or changed file is whole. Returns the faults, one per line.
inline std::string check_files(const Files& before, const Files& after) {
    std::string faults;
    for (const auto& [name, bytes] : before) {
        if (!after.count(name)) faults += name + ": removed\n";
    }
    for (const auto& [name, bytes] : after) {
        const auto old = before.find(name);
        if (old != before.end() && old->second == bytes) continue;
        if (const std::string why = check_written(name, bytes); !why.empty()) {
            faults += name + ": " + why + "\n";
        }
    }
    return faults;
}

// The directory every file name chosen in the requester is confined to.
inline std::string& confined_dir() {
    static std::string dir;
    return dir;
}

// The real requester, with the chosen name moved into the scratch directory: random input may
// walk the requester anywhere, but the run writes only beside the example tables.
inline const char* confined_chooser(const char* pattern, const char* title, const char* action) {
    static std::string chosen;
    chosen = editor::file_requester(pattern, title, action);
    if (chosen.empty()) return "";
    const size_t slash = chosen.find_last_of("/\\");
    if (slash != std::string::npos) chosen.erase(0, slash + 1);
    chosen = confined_dir() + "/" + chosen;
    return chosen.c_str();
}

// What is wrong with the undo history a run left; empty when it is sound: at most kUndoLimit
// steps, every table on the way no larger packed than its image, and undoing every step then
// redoing them comes back to the table the run ended with.
inline std::string check_undo_history() {
    const editor::UndoFigures f = editor::undo_figures();
    if (f.undo_steps > editor::kUndoLimit) return std::to_string(f.undo_steps) + " undo steps kept";
    const core::TableState end = core::save_table_state();
    const auto oversized = [] {
        return core::save_table_state().size() > static_cast<size_t>(core::ktb_table_size());
    };
    int undone = 0;
    for (; editor::undo_step().starts_with("Undone"); ++undone) {
        if (oversized()) return "a step packed larger than its image";
    }
    if (undone != f.undo_steps)
        return "undid " + std::to_string(undone) + " steps of " + std::to_string(f.undo_steps);
    for (int i = 0; i < undone; ++i) editor::redo_step();
    if (core::save_table_state() != end) return "undo and redo of every step did not come back";
    return "";
}

// One run of the editor in the scratch directory `dir`, on a console fed by `console`; then
// the checks of the frames and mouse regions. Seeds decide the keyboard (odd: the emulated
// one), the table named on the command line and the printer. Returns 0, or non-zero after naming
// the fault.
inline int run_editor(SoakConsole& console, uint32_t seed, const std::string& dir,
                      const std::vector<std::string>& tables) {
    if (chdir(dir.c_str()) != 0) return 2;
    setenv("KTBCFG", (dir + "/KTBEDIT.CFG").c_str(), 1);
    // The printer: a file, a command that fails, or a file that cannot be opened.
    const std::string printers[] = {dir + "/PRINTER.OUT", "|false", dir + "/NO/PRINTER.OUT"};
    setenv("KTBPRN", printers[seed / 12 % 3].c_str(), 1);
#ifdef KTB_BIN_DIR
    setenv("KTBHELP", KTB_BIN_DIR "/KTBEDIT.HLP", 1);
    const std::string program = KTB_BIN_DIR "/KTBEDIT";
#else
    setenv("KTBHELP", (dir + "/KTBEDIT.HLP").c_str(), 1);  // none: the editor runs without help
    const std::string program = dir + "/KTBEDIT";
#endif
    unsetenv("KTB_NOMOUSE");
    confined_dir() = dir;
    editor::file_chooser = confined_chooser;
    std::unique_ptr<emulator::Keyboard> keyboard;
    if (seed % 2) {
        keyboard = std::make_unique<emulator::Keyboard>(emulator::Config{});
        kblink::set_line_opener([&keyboard](int port) {
            return std::make_unique<emulator::EmuLine>(*keyboard, port != 0);
        });
    } else {
        kblink::set_line_opener([](int) { return std::unique_ptr<platform::Line>(); });
    }
    std::vector<std::string> args = {program};
    if (const size_t pick = seed / 2 % (tables.size() + 1); pick < tables.size()) {
        args.push_back(dir + "/" + tables[pick]);
    }
    platform::set_console(&console);
    const int regions_before = tui::region_count();
    const int code = editor::run_ktbedit(args, nullptr);
    kblink::set_line_opener(nullptr);
    if (code != 0) {
        std::fprintf(stderr, "soak: exit code %d\n", code);
        return 4;
    }
    if (tui::top_frame != 0 || tui::region_count() != regions_before) {
        std::fprintf(stderr, "soak: frames or mouse regions left open (%d frame, %d regions)\n",
                     tui::top_frame, tui::region_count());
        return 5;
    }
    if (const std::string why = check_undo_history(); !why.empty()) {
        std::fprintf(stderr, "soak: undo history: %s\n", why.c_str());
        return 8;
    }
    return 0;
}

}  // namespace soak
