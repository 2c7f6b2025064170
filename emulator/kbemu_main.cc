// KBEMU: the emulated programmable keyboard, served on the virtual line or a pseudo-terminal.
#include <grp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "emulator/keyboard.h"
#include "emulator/server.h"
#include "platform/files.h"
#include "platform/program_cli.h"

namespace {

// The defaults named here are typed by hand: 9600,O,8,1, firmware 0220, model 00 and capacity 8192
// come from the initializers of emulator::Config, and the socket path is built in run(). A change
// there has to be repeated in this text.
constexpr const char* kHelp =
    "Usage: KBEMU [--socket PATH | --pty] [options]\n"
    "An emulated programmable keyboard. The first line on standard output is the path to use\n"
    "as KTBKBD (keyboard cable) or KTBCOM1/KTBCOM2 (serial port). Runs until a signal stops it\n"
    "(SIGINT, SIGTERM, SIGHUP).\n"
    "\n"
    "  --socket PATH      serve the virtual line on a Unix socket at PATH (the default, with\n"
    "                     PATH /tmp/kbemu-<pid>.sock); exact line settings are compared\n"
    "  --socket-group G   make the socket 0660 for group G (a name or number); without\n"
    "                     it the socket is 0600, for its owner only\n"
    "  --pty              serve a pseudo-terminal; rate, stop bits, odd and mark parity are\n"
    "                     compared (a pty does not show data bits or even versus none)\n"
    "  --format F         its own serial format, rate,parity,data bits,stop bits\n"
    "                     (default 9600,O,8,1); it answers only a host at that format\n"
    "  --cable            answer whatever the line settings (attached as KTBKBD on a pty)\n"
    "  --firmware HEX     firmware number returned by identification (default 0220)\n"
    "  --model HEX        model byte: the 5th and 6th identification digits (default 00)\n"
    "  --capacity N       EEPROM bytes, header included (default 8192)\n"
    "  --image FILE       initial table: a .KTB file\n"
    "  --eeprom FILE      keep the EEPROM in FILE between runs (read at start when it\n"
    "                     exists, written after every download or clear)\n"
    "  --ordinary         an ordinary keyboard: it only acknowledges LED and standard commands\n"
    "  --verbose          log every byte to standard error\n"
    "\n"
    "Faults:\n"
    "  --drop-ack N       every N-th byte received is lost (no acknowledgement)\n"
    "  --resend N[,M]     from the N-th byte received on, answer FEh (for M bytes; default\n"
    "                     for ever)\n"
    "  --silence N        after sending N bytes, send nothing more\n"
    "  --garble N         every N-th hex digit sent is a non-digit make code (1Fh)\n"
    "  --slow US          delay every answer by US microseconds\n"
    "  --line-errors N    every N-th byte sent arrives with a parity error\n"
    "  --hang-up N        close the connection once N bytes were received (socket only; the\n"
    "                     next connection is served as usual)\n"
    "\n"
    "  --help             this help\n"
    "  --version          the version\n"
    "\n"
    "Examples:\n"
    "  KBEMU --socket /tmp/kb.sock &      then KTBKBD=/tmp/kb.sock KBCOPY till.ktb\n"
    "  KBEMU --pty --format 9600,O,8,1    a serial keyboard: KTBCOM1=<path> KTBREAD /COM1 t\n"
    "  KBEMU --eeprom kb.eeprom --drop-ack 50\n"
    "\n"
    "See man KBEMU.\n";
// Repeats the first line of kHelp, so the two change together; it goes out with an unknown option.
constexpr const char* kUsageLine = "Usage: KBEMU [--socket PATH | --pty] [options]\n";
constexpr size_t kMaxFile = 65536;  // beyond the largest capacity

// Reads a file for the keyboard; prints why it cannot and returns false.
bool read_input(const std::string& path, std::string& out) {
    // `out` is written only after a successful read, so on failure it keeps what it held.
    std::vector<uint8_t> bytes;
    // The limit passed is 65537 while a capacity stops at 65535, so even a file cut at the limit
    // is still too long for load_eeprom() and load_image() and cannot pass for one that fits.
    if (const int err = platform::read_file(path, bytes, kMaxFile + 1)) {
        std::fprintf(stderr, "KBEMU: cannot read %s: %s\n", path.c_str(), std::strerror(err));
        return false;
    }
    out.assign(bytes.begin(), bytes.end());
    return true;
}

// Takes a whole string as a number of zero or more: "12x", "" and "-1" are refused. With base 16,
// "0220" gives 544 and a 0x prefix is also accepted. `v` is overwritten even when the result is
// false.
bool to_long(const char* s, long& v, int base = 10) {
    char* end = nullptr;
    // strtol() sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    v = std::strtol(s, &end, base);
    return s && *s && end && *end == '\0' && errno == 0 && v >= 0;
}

// Prints the complaint and hands back exit status 2, so a caller can leave run() in one statement.
int usage_error(const char* what) {
    std::fprintf(stderr, "KBEMU: %s (see KBEMU --help)\n", what);
    return 2;
}

// Status 2 means a bad command line, 1 a file that could not be read or loaded, 0 help or version;
// otherwise the result is that of serve(). Options are all parsed before the keyboard is built,
// because Keyboard copies the Config and would miss later changes.
int run(int argc, char** argv) {
    emulator::Config cfg;
    emulator::ServeOptions opt;
    bool pty = false;
    const char* image = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Null when the option is the last argument, which is why the checks below test `v` before
        // they parse it.
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        long n = 0;
        // Steps over the value only when it was accepted. For "--slow 500" at i = 1, it moves i to
        // 2 and the loop goes on at 3.
        auto need = [&](bool ok) {
            if (ok) ++i;
            return ok;
        };
        if (a == "--help" || a == "-h") {
            cli::print_help(kHelp);
            return 0;
        } else if (a == "--version") {
            cli::print_version();
            return 0;
        } else if (a == "--pty") {
            pty = true;
        } else if (a == "--cable") {
            cfg.any_format = true;
        } else if (a == "--ordinary") {
            cfg.programmable = false;
        } else if (a == "--verbose") {
            opt.verbose = true;
        } else if (a == "--socket") {
            if (!need(v)) return usage_error("--socket needs a path");
            opt.socket_path = v;
        } else if (a == "--socket-group") {
            if (!need(v)) return usage_error("--socket-group needs a group");
            // A name is tried before a number, so a group whose name is all digits wins over the
            // group with that id.
            const group* g = ::getgrnam(v);
            if (g) {
                opt.socket_group = static_cast<long>(g->gr_gid);
            } else if (to_long(v, n)) {
                opt.socket_group = n;
            } else {
                return usage_error("unknown --socket-group");
            }
        } else if (a == "--format") {
            // parse_format() starts from the current settings, so fields left out keep their
            // values: "300" gives 300,O,8,1.
            if (!need(v && emulator::parse_format(v, cfg.format)))
                return usage_error("bad --format");
        } else if (a == "--firmware") {
            if (!need(v && to_long(v, n, 16) && n <= 0xFFFF)) return usage_error("bad --firmware");
            cfg.firmware = static_cast<uint16_t>(n);
        } else if (a == "--model") {
            if (!need(v && to_long(v, n, 16) && n <= 0xFF)) return usage_error("bad --model");
            cfg.model = static_cast<uint8_t>(n);
        } else if (a == "--capacity") {
            // 304 is the size of the default table that the constructor writes, and 65535 the most
            // that the table's two-byte size field can express. Keyboard clamps to the same range.
            if (!need(v && to_long(v, n) && n >= 304 && n <= 65535))
                return usage_error("bad --capacity (304-65535)");
            cfg.capacity = static_cast<size_t>(n);
        } else if (a == "--image") {
            if (!need(v)) return usage_error("--image needs a file");
            image = v;
        } else if (a == "--eeprom") {
            if (!need(v)) return usage_error("--eeprom needs a file");
            opt.eeprom_file = v;
        } else if (a == "--drop-ack" || a == "--silence" || a == "--garble" || a == "--slow" ||
                   a == "--line-errors" || a == "--hang-up") {
            // Zero is refused because it means "off" in Faults.
            if (!need(v && to_long(v, n) && n > 0)) return usage_error(("bad " + a).c_str());
            if (a == "--drop-ack") cfg.faults.drop_ack_every = static_cast<int>(n);
            if (a == "--silence") cfg.faults.silence_after = n;
            if (a == "--garble") cfg.faults.garble_every = static_cast<int>(n);
            if (a == "--slow") cfg.faults.slow_us = n;
            if (a == "--line-errors") cfg.faults.line_error_every = static_cast<int>(n);
            if (a == "--hang-up") cfg.faults.hang_up_after = n;
        } else if (a == "--resend") {
            if (!need(v)) return usage_error("--resend needs N[,M]");
            std::string s = v;
            const size_t comma = s.find(',');
            long count = 0;
            // Without a comma, substr() takes the whole text and count stays 0, which means for
            // ever. "5,3" answers FEh to bytes 5, 6 and 7.
            if (!to_long(s.substr(0, comma).c_str(), n) || n <= 0 ||
                (comma != std::string::npos && !to_long(s.substr(comma + 1).c_str(), count)))
                return usage_error("bad --resend");
            cfg.faults.resend_from = n;
            cfg.faults.resend_count = count;
        } else {
            cli::report_unknown_option(a, kUsageLine);
            return 2;
        }
    }
    if (!pty && opt.socket_path.empty())
        opt.socket_path = "/tmp/kbemu-" + std::to_string(getpid()) + ".sock";
    // --pty wins over --socket in whichever order they came. The empty path is the only trace of
    // --pty that reaches serve().
    if (pty) opt.socket_path.clear();
    // Keyboard itself never delays anything, so the value is handed on through the serve options.
    opt.slow_us = cfg.faults.slow_us;

    emulator::Keyboard kb(cfg);
    std::string bytes;
    // An EEPROM file that is not there yet is made at the first change; one that is there must
    // be readable, or the emulator would later replace what it could not read.
    // The EEPROM file is written at every change: it must not be the image it starts from.
    if (image && !opt.eeprom_file.empty() && platform::same_file(opt.eeprom_file, image)) {
        std::fprintf(stderr, "KBEMU: the EEPROM file %s is the image %s\n", opt.eeprom_file.c_str(),
                     image);
        return 2;
    }
    // A kept EEPROM takes precedence over --image: the image only fills the keyboard while the
    // EEPROM file does not exist yet, and otherwise is not even read.
    const bool have_eeprom = !opt.eeprom_file.empty() &&
                             platform::name_kind(opt.eeprom_file) != platform::NameKind::kMissing;
    if (have_eeprom) {
        if (!read_input(opt.eeprom_file, bytes)) return 1;
        // The size must match exactly: a file kept at 8192 bytes is refused when run with
        // --capacity 4096.
        if (!kb.load_eeprom(bytes)) {
            std::fprintf(stderr, "KBEMU: %s does not hold %zu bytes\n", opt.eeprom_file.c_str(),
                         cfg.capacity);
            return 1;
        }
    } else if (image) {
        if (!read_input(image, bytes)) return 1;
        // Refuses a file under 8 bytes, one without the "Halv" magic and one larger than the
        // capacity.
        if (!kb.load_image(bytes)) {
            std::fprintf(stderr, "KBEMU: %s is no key-table image that fits\n", image);
            return 1;
        }
    }
    // Overrides what loading left behind: load_image() sets the flag and load_eeprom() does not.
    // With an EEPROM file the keyboard starts out marked as changed, without one as unchanged.
    kb.changed = !opt.eeprom_file.empty();
    return emulator::serve(kb, cfg, opt);
}

}  // namespace

// run() returns its status instead of calling exit(), so help, errors and a normal end all pass
// through cli::finish().
int main(int argc, char** argv) {
    cli::start("KBEMU", 1);
    return cli::finish(run(argc, argv));
}
