// ncursesw presenter and terminal input for the console.
#include "platform/terminal_console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/term_input.h"

// Last: curses defines macros with common names.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#undef timeout

namespace platform {
namespace {

// Shows the console's cells through curses and turns terminal bytes into queued events.
// open_terminal_console starts curses, fills restore_state, installs the exit and signal hooks and
// then builds the console, whose constructor needs the loaded terminfo and colour counts. present
// compares the cells with shown_, hands the differences to curses and refreshes once. pull reads
// bytes, passes them with the time to input_ and moves the decoded events to queue_. Two ways back
// share restore_state: restore_terminal goes through curses, while on_deadly_signal writes
// prepared bytes instead.
constexpr char kMouseOn[] = "\033[?1000h\033[?1003h\033[?1006h";
constexpr char kMouseOff[] = "\033[?1006l\033[?1003l\033[?1000l";

// What a signal handler writes to give the terminal back, prepared in advance.
struct RestoreState {
    bool active = false;
    bool mouse = false;
    termios saved{};
    // A fixed array, so that the signal handler neither allocates nor asks curses for anything.
    std::array<char, 256> bytes{};
    size_t length = 0;
};
RestoreState restore_state;

// Goes on after a short write; an error or a zero return ends it silently, as there is nowhere
// left to report to.
void write_all(const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(STDOUT_FILENO, p, n);
        if (w <= 0) return;
        p += w;
        n -= static_cast<size_t>(w);
    }
}

// A size change of the terminal: the handler only wakes the input wait through this pipe.
int resize_pipe[2] = {-1, -1};

void on_resize_signal(int) {
    const int saved = errno;
    if (resize_pipe[1] >= 0) {
        const char b = 1;
        [[maybe_unused]] const ssize_t w = ::write(resize_pipe[1], &b, 1);
    }
    errno = saved;
}

void install_resize_signal() {
    if (resize_pipe[0] < 0 && ::pipe2(resize_pipe, O_NONBLOCK | O_CLOEXEC) != 0) return;
    struct sigaction sa {};
    sa.sa_handler = on_resize_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, nullptr);
}

// The terminal's size as the kernel reports it now (0 when it does not know).
void kernel_size(int& rows, int& cols) {
    winsize ws{};
    rows = cols = 0;
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) {
        rows = ws.ws_row;
        cols = ws.ws_col;
    }
}

// Clears the flag first, so that a second signal or a later restore_terminal does not repeat the
// work. endwin may not be called from a signal handler, hence the prepared bytes. Raising the
// signal again under its default action ends the process with the status that the signal would
// have given.
void on_deadly_signal(int sig) {
    if (restore_state.active) {
        restore_state.active = false;
        write_all(restore_state.bytes.data(), restore_state.length);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &restore_state.saved);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

void append_cap(std::string& s, const char* name) {
    const char* v = tigetstr(const_cast<char*>(name));
    // tigetstr gives null for a capability the terminal lacks and -1 for a name that is no string
    // capability; both add nothing.
    if (v && v != reinterpret_cast<const char*>(-1)) s += v;
}

// CGA colour number (bit 0 blue, 1 green, 2 red) to curses colour number.
constexpr std::array<short, 8> kCgaToCurses = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                               COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                               COLOR_YELLOW, COLOR_WHITE};

// The line-drawing character that stands for a CP437 byte, or null.
const cchar_t* line_drawing(uint8_t ch) {
    // Single and double frames fold together, C4h and CDh both giving WACS_HLINE, and so do the
    // full and half blocks. Mixed corners such as D5h have no entry and yield null.
    switch (ch) {
        case 0xC4:
        case 0xCD:
            return WACS_HLINE;
        case 0xB3:
        case 0xBA:
            return WACS_VLINE;
        case 0xDA:
        case 0xC9:
            return WACS_ULCORNER;
        case 0xBF:
        case 0xBB:
            return WACS_URCORNER;
        case 0xC0:
        case 0xC8:
            return WACS_LLCORNER;
        case 0xD9:
        case 0xBC:
            return WACS_LRCORNER;
        case 0xC3:
        case 0xCC:
            return WACS_LTEE;
        case 0xB4:
        case 0xB9:
            return WACS_RTEE;
        case 0xC2:
        case 0xCB:
            return WACS_TTEE;
        case 0xC1:
        case 0xCA:
            return WACS_BTEE;
        case 0xC5:
        case 0xCE:
            return WACS_PLUS;
        case 0xDB:
        case 0xDC:
        case 0xDF:
            return WACS_BLOCK;
        case 0xB0:
        case 0xB1:
        case 0xB2:
            return WACS_CKBOARD;
        case 0xFE:
        case 0x07:
            return WACS_BULLET;
        case 0x18:
            return WACS_UARROW;
        case 0x19:
            return WACS_DARROW;
        case 0x1A:
        case 0x10:
            return WACS_RARROW;
        case 0x1B:
        case 0x11:
            return WACS_LARROW;
        case 0xF8:
            return WACS_DEGREE;
        case 0xF1:
            return WACS_PLMINUS;
        default:
            return nullptr;
    }
}

class TerminalConsole : public Console {
  public:
    // A screen of rows x cols; `centre` puts it in the middle of a larger terminal, otherwise
    // it stands in the top-left corner.
    TerminalConsole(int rows, int cols, bool mouse, bool utf8, bool centre)
        : Console(rows, cols, mouse),
          utf8_(utf8),
          centre_(centre),
          shown_(static_cast<size_t>(rows) * cols, Cell{0, 0}) {
        colours16_ = COLORS >= 16 && COLOR_PAIRS > 16 * 8;
        load_terminfo_keys();
        getmaxyx(stdscr, term_rows_, term_cols_);
        place();
    }
    ~TerminalConsole() override { restore_terminal(); }

    void write_stdout(std::string_view bytes) override { write_all(bytes.data(), bytes.size()); }
    bool utf8() const override { return utf8_; }
    void bell() override { beep(); }
    void present() override;
    int input_fd() const override { return STDIN_FILENO; }

  protected:
    void pull(int64_t timeout_us) override;

  private:
    void load_terminfo_keys();
    attr_t curses_attr(uint8_t attr, short& pair);
    void place();
    void resized();
    void show_too_small();
    bool take_mouse(InputEvent& e);
    void hold(InputEvent e);
    size_t held_keys() const;

    bool utf8_;
    bool centre_;
    bool colours16_ = false;
    int term_rows_ = 0, term_cols_ = 0;
    int off_row_ = 0, off_col_ = 0;  // where the screen's top-left cell stands
    bool too_small_ = false;
    // Input typed while the terminal is too small: decoded as it comes, so that an Esc keeps
    // its own timing, and kept from the program until the screen fits again.
    std::deque<InputEvent> held_;
    static constexpr size_t kHeldMax = 1024;
    size_t shown_held_ = 0;   // the count of held keys the request to enlarge shows
    uint8_t mouse_held_ = 0;  // buttons held as the program was told
    std::vector<Cell> shown_;
    std::bitset<256> pairs_made_;
    // No real cursor state equals -1, so the first present sets the visibility in any case.
    int shown_row_ = -1, shown_col_ = -1, shown_vis_ = -1;
    static constexpr int64_t kPollPresentUs = 30'000;
    int64_t last_present_us_ = 0;
    TermInput input_;
};

void TerminalConsole::load_terminfo_keys() {
    use_extended_names(TRUE);
    auto add = [this](const char* name, TermKey key, uint8_t mods) {
        const char* v = tigetstr(const_cast<char*>(name));
        if (v && v != reinterpret_cast<const char*>(-1)) input_.add_sequence(v, key, mods);
    };
    add("kcuu1", TermKey::kUp, 0);
    add("kcud1", TermKey::kDown, 0);
    add("kcub1", TermKey::kLeft, 0);
    add("kcuf1", TermKey::kRight, 0);
    add("khome", TermKey::kHome, 0);
    add("kend", TermKey::kEnd, 0);
    add("kich1", TermKey::kIns, 0);
    add("kdch1", TermKey::kDel, 0);
    add("kpp", TermKey::kPgUp, 0);
    add("knp", TermKey::kPgDn, 0);
    add("kb2", TermKey::kCentre, 0);
    add("kent", TermKey::kKpEnter, 0);
    add("kcbt", TermKey::kTab, kModShift);
    // F13-F24 are Shift-F1..F12, F25-F36 Ctrl, F37-F48 Ctrl-Shift, F49-F60 Alt.
    static constexpr uint8_t kFnMods[] = {0, kModShift, kModCtrl, kModCtrl | kModShift, kModAlt};
    // Needs the TermKey values from kF1 on to be consecutive. For i = 28 the name is kf29, 28 % 12
    // = 4 gives F5 and 28 / 12 = 2 gives Ctrl.
    for (int i = 0; i < 60; ++i) {
        const std::string name = "kf" + std::to_string(i + 1);
        add(name.c_str(), static_cast<TermKey>(static_cast<int>(TermKey::kF1) + i % 12),
            kFnMods[i / 12]);
    }
    struct Base {
        const char* name;
        TermKey key;
    };
    static constexpr Base kBases[] = {
        {"UP", TermKey::kUp},     {"DN", TermKey::kDown},  {"LFT", TermKey::kLeft},
        {"RIT", TermKey::kRight}, {"HOM", TermKey::kHome}, {"END", TermKey::kEnd},
        {"IC", TermKey::kIns},    {"DC", TermKey::kDel},   {"PRV", TermKey::kPgUp},
        {"NXT", TermKey::kPgDn},
    };
    // Suffixes 2-7 of the modified-key names: Shift, Alt, Shift-Alt, Ctrl, Shift-Ctrl, Alt-Ctrl.
    static constexpr uint8_t kSuffixMods[] = {
        kModShift,         kModAlt, kModShift | kModAlt, kModCtrl, kModShift | kModCtrl,
        kModAlt | kModCtrl};
    for (const Base& b : kBases) {
        // The name without a number is the Shift form. With a number, kUP5 for example takes
        // kSuffixMods[3], which is Ctrl.
        add((std::string("k") + b.name).c_str(), b.key, kModShift);
        for (int s = 2; s <= 7; ++s) {
            add((std::string("k") + b.name + std::to_string(s)).c_str(), b.key, kSuffixMods[s - 2]);
        }
    }
}

// Splits a CGA attribute into curses attributes and a colour pair. Example 1Eh, yellow on blue:
// the foreground bits 6 map to curses colour 3, the background 1 to 4, and bit 3 is set. With 16
// colours the foreground becomes 11, the index 11 * 8 + 4 = 92 and the pair 93; with 8 colours it
// is index 28, pair 29 and A_BOLD.
attr_t TerminalConsole::curses_attr(uint8_t attr, short& pair) {
    int fg = kCgaToCurses[attr & 7];
    const int bg = kCgaToCurses[(attr >> 4) & 7];
    attr_t a = A_NORMAL;
    if (attr & 0x08) {
        if (colours16_)
            fg += 8;
        else
            a |= A_BOLD;
    }
    if (attr & 0x80) a |= A_BLINK;
    const int index = (colours16_ ? fg : fg & 7) * 8 + bg;
    pair = static_cast<short>(index + 1);
    // A pair number follows from its two colours alone, so a pair is defined at first use and
    // never has to change afterwards.
    if (!pairs_made_[index]) {
        init_pair(pair, static_cast<short>(fg), static_cast<short>(bg));
        pairs_made_[index] = true;
    }
    return a;
}

void TerminalConsole::place() {
    too_small_ = term_rows_ < rows() || term_cols_ < cols();
    off_row_ = centre_ && !too_small_ ? (term_rows_ - rows()) / 2 : 0;
    off_col_ = centre_ && !too_small_ ? (term_cols_ - cols()) / 2 : 0;
}

// Takes the new size, clears the terminal and lets the next present draw every cell again.
void TerminalConsole::resized() {
    int r = 0, c = 0;
    kernel_size(r, c);
    if (r < 1 || c < 1) getmaxyx(stdscr, r, c);
    if (r < 1 || c < 1) return;
    resizeterm(r, c);
    term_rows_ = r;
    term_cols_ = c;
    place();
    if (!too_small_) {
        // What was typed meanwhile comes now, in order, after what came before it.
        queue_.insert(queue_.end(), held_.begin(), held_.end());
        held_.clear();
    }
    std::fill(shown_.begin(), shown_.end(), Cell{0, 0});
    shown_row_ = shown_col_ = shown_vis_ = -1;
    wattrset(stdscr, A_NORMAL);
    werase(stdscr);
    clearok(stdscr, TRUE);
    present();
}

void TerminalConsole::show_too_small() {
    char text[64];
    std::snprintf(text, sizeof text, "enlarge the window to %dx%d", cols(), rows());
    werase(stdscr);
    mvwaddnstr(stdscr, 0, 0, text, std::max(term_cols_ - 1, 0));
    shown_held_ = held_keys();
    if (shown_held_ > 0 && term_rows_ > 1) {
        std::snprintf(text, sizeof text, "%zu key%s typed, held until then", shown_held_,
                      shown_held_ == 1 ? "" : "s");
        mvwaddnstr(stdscr, 1, 0, text, std::max(term_cols_ - 1, 0));
    }
    if (shown_vis_ != 0) {
        curs_set(0);
        shown_vis_ = 0;
    }
    leaveok(stdscr, TRUE);
    wrefresh(stdscr);
}

void TerminalConsole::present() {
    last_present_us_ = now_us();
    if (too_small_) {
        // Drawn once per size change and held key; the cells come back whole when the
        // terminal grows.
        if (shown_row_ != -2 || shown_held_ != held_keys()) show_too_small();
        shown_row_ = -2;
        return;
    }
    bool changed = false;
    for (int r = 1; r <= rows(); ++r) {
        for (int c = 1; c <= cols(); ++c) {
            const Cell& now = cell(r, c);
            Cell& was = shown_[(r - 1) * cols() + (c - 1)];
            if (now.ch == was.ch && now.attr == was.attr) continue;
            // The bottom-right cell would scroll some terminals; ncurses handles it with insert.
            was = now;
            changed = true;
            short pair = 0;
            const attr_t a = curses_attr(now.attr, pair);
            wchar_t wc[CCHARW_MAX] = {static_cast<wchar_t>(cp437_to_unicode(now.ch)), 0};
            attr_t extra = 0;
            if (!utf8_ && wc[0] >= 0x80) {
                // Without UTF-8 the line-drawing set stands in for what it can; others are "?".
                const cchar_t* alt = line_drawing(now.ch);
                short unused = 0;
                if (!alt || getcchar(alt, wc, &extra, &unused, nullptr) == ERR) {
                    wc[0] = L'?';
                    wc[1] = 0;
                    extra = 0;
                }
            }
            cchar_t cc;
            setcchar(&cc, wc, a | extra, pair, nullptr);
            mvwadd_wch(stdscr, r - 1 + off_row_, c - 1 + off_col_, &cc);
        }
    }
    const int vis = cursor_shape() == kCursorHidden ? 0 : (cursor_shape() & 0xFF00) == 0 ? 2 : 1;
    const bool on_screen =
        cursor_row() >= 1 && cursor_row() <= rows() && cursor_col() >= 1 && cursor_col() <= cols();
    const int want_vis = on_screen ? vis : 0;
    if (want_vis != shown_vis_) {
        curs_set(want_vis);
        shown_vis_ = want_vis;
        changed = true;
    }
    // An invisible cursor is left wherever the output put it.
    leaveok(stdscr, want_vis == 0 ? TRUE : FALSE);
    if (want_vis != 0 && (cursor_row() != shown_row_ || cursor_col() != shown_col_ || changed)) {
        wmove(stdscr, cursor_row() - 1 + off_row_, cursor_col() - 1 + off_col_);
        shown_row_ = cursor_row();
        shown_col_ = cursor_col();
        changed = true;
    }
    if (changed) wrefresh(stdscr);
}

// Mouse reports in terminal cells become screen cells. Reports outside the screen are dropped,
// except one that lets go of a button the program saw held: it comes at the nearest edge.
bool TerminalConsole::take_mouse(InputEvent& e) {
    e.row -= off_row_;
    e.col -= off_col_;
    const bool outside = e.row < 1 || e.row > rows() || e.col < 1 || e.col > cols();
    if (outside && (e.buttons & ~mouse_held_ || e.buttons == mouse_held_)) return false;
    e.row = std::clamp(e.row, 1, rows());
    e.col = std::clamp(e.col, 1, cols());
    mouse_held_ = e.buttons;
    return true;
}

size_t TerminalConsole::held_keys() const {
    return static_cast<size_t>(std::count_if(held_.begin(), held_.end(), [](const InputEvent& e) {
        return e.kind == InputEvent::kKey;
    }));
}

// Keeps an event that came while the terminal is too small. A pointer on a screen that is not
// shown points at nothing: only letting go of a button the program saw held is kept.
void TerminalConsole::hold(InputEvent e) {
    if (e.kind == InputEvent::kMouse) {
        if (e.buttons == mouse_held_ || (e.buttons & ~mouse_held_)) return;
        e.row = std::clamp(e.row, 1, rows());
        e.col = std::clamp(e.col, 1, cols());
        mouse_held_ = e.buttons;
    }
    if (held_.size() >= kHeldMax) {
        beep();  // as a full keyboard buffer does
        return;
    }
    held_.push_back(e);
}

void TerminalConsole::pull(int64_t timeout_us) {
    // A program that polls the keyboard while it works shows its screen every few hundredths.
    if (timeout_us == 0 && now_us() - last_present_us_ > kPollPresentUs) present();
    const int64_t end = timeout_us < 0 ? -1 : now_us() + timeout_us;
    for (;;) {
        char drained[64];
        if (resize_pipe[0] >= 0 && ::read(resize_pipe[0], drained, sizeof drained) > 0) {
            while (::read(resize_pipe[0], drained, sizeof drained) > 0) {
            }
            resized();
        }
        std::array<uint8_t, 256> buf{};
        for (;;) {
            pollfd p{STDIN_FILENO, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) break;
            const ssize_t n = ::read(STDIN_FILENO, buf.data(), buf.size());
            if (n == 0) {
                // The terminal is gone: end as a hang-up does.
                raise(SIGHUP);
                return;
            }
            if (n < 0) break;
            const int64_t t = now_us();
            for (ssize_t i = 0; i < n; ++i) input_.feed(buf[i], t);
        }
        input_.expire(now_us());
        for (InputEvent& e : input_.take()) {
            if (too_small_) {
                hold(e);
            } else if (e.kind != InputEvent::kMouse || take_mouse(e)) {
                queue_.push_back(e);
            }
        }
        if (too_small_) present();
        if (!queue_.empty() || timeout_us == 0) return;
        const int64_t now = now_us();
        if (end >= 0 && now >= end) return;
        int64_t wait_us = end < 0 ? -1 : end - now;
        const int64_t dl = input_.deadline();
        if (dl >= 0 && (wait_us < 0 || dl - now < wait_us)) wait_us = dl > now ? dl - now : 0;
        pollfd p[2] = {{resize_pipe[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        platform::wait(p, 2, wait_us);
    }
}

}  // namespace

// Reached from the destructor and through atexit; the flag lets only the first call act. The saved
// modes are set after endwin, so that they have the last word.
void restore_terminal() {
    if (!restore_state.active) return;
    restore_state.active = false;
    if (restore_state.mouse) write_all(kMouseOff, sizeof kMouseOff - 1);
    endwin();
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &restore_state.saved);
}

void terminal_size(int& rows, int& cols) {
    kernel_size(rows, cols);
    if ((rows < 1 || cols < 1) && stdscr) getmaxyx(stdscr, rows, cols);
}

std::unique_ptr<Console> open_terminal_console(int screen_rows, int screen_cols) {
    std::setlocale(LC_ALL, "");
    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "this program needs a terminal\n");
        std::exit(1);
    }
    termios saved{};
    tcgetattr(STDIN_FILENO, &saved);
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (!screen) {
        std::fprintf(stderr, "cannot use the terminal \"%s\"\n",
                     std::getenv("TERM") ? std::getenv("TERM") : "");
        std::exit(1);
    }
    set_term(screen);
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    if (has_colors()) {
        start_color();
        use_default_colors();  // the reset after each update then needs no colour pair
    }
    int rows = 0, cols = 0;
    getmaxyx(stdscr, rows, cols);
    if (rows < 1) rows = 25;
    if (cols < 1) cols = 80;
    // A PC text screen has at most 255 rows and columns (frame sizes are bytes); a larger
    // terminal shows the screen in its top-left corner.
    rows = std::min(rows, 255);
    cols = std::min(cols, 255);
    const bool fixed = screen_rows > 0 && screen_cols > 0;
    if (fixed) {
        rows = screen_rows;
        cols = screen_cols;
    }

    const char* term = std::getenv("TERM");
    const char* kmous = tigetstr(const_cast<char*>("kmous"));
    const bool mouse = !std::getenv("KTB_NOMOUSE") &&
                       ((kmous && kmous != reinterpret_cast<const char*>(-1)) ||
                        (term && (std::strstr(term, "xterm") || std::strstr(term, "tmux") ||
                                  std::strstr(term, "screen"))));

    restore_state.saved = saved;
    restore_state.mouse = mouse;
    std::string bytes;
    if (mouse) bytes += kMouseOff;
    append_cap(bytes, "sgr0");
    append_cap(bytes, "cnorm");
    append_cap(bytes, "rmkx");
    append_cap(bytes, "rmcup");
    restore_state.length = std::min(bytes.size(), restore_state.bytes.size());
    std::memcpy(restore_state.bytes.data(), bytes.data(), restore_state.length);
    restore_state.active = true;
    std::atexit(restore_terminal);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
        signal(sig, on_deadly_signal);
    }
    install_resize_signal();
    refresh();
    if (mouse) write_all(kMouseOn, sizeof kMouseOn - 1);
    return std::make_unique<TerminalConsole>(rows, cols, mouse, utf8, fixed);
}

}  // namespace platform
