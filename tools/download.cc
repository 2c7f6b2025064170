// KBCOPY and KTBCOPY: writes a key-table file into the keyboard.
#include "tools/download.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "core/image_layout.h"
#include "kblink/kblink.h"
#include "platform/files.h"
#include "tools/safe_write.h"
#include "tools/tool_args.h"
#include "tools/tool_io.h"

namespace tools {

namespace {

using kblink::Program;

// Sends a key-table file to the keyboard as hexadecimal characters and shows a spinner meanwhile.
// run_download_tool settles the options, opens the line, checks the file's size and magic, and
// then passes it to download or, for a safe write, to safe_write. download opens the exchange,
// sends two characters per byte and an end character, and closes it again on every path. The steps
// share two globals: msdos_mode, set before the options are read, and KbFlag2, whose top bit marks
// an abort.
constexpr const char* kSpinner = "-\\|/";
constexpr long kMinimumSize = 302;  // the header up to its block chain start, at least

constexpr const char* kKbcopyNoArgs =
    "Syntax: KTBCOPY [/[?|H|X|W]] [/COMn:9600,N,8,1] [filename]\n";
constexpr const char* kKbcopyHelp =
    "Syntax: KBCOPY [/[?|H|X|W]] [/COMn:9600,N,8,1] [filename]\n"
    "    /? /H   this Help\n"
    "    /W      send with ED commands (Windows)\n"
    "    /X      checksum testing enabled\n"
    "    /V      show version \n";
constexpr const char* kKbcopyVersion = "V2.20, 15.05.97  KTB key-table tools\n";
constexpr const char* kKtbcopyUsage = "Syntax: KTBCOPY [/[?|H|X]] [/COMn:9600,N,8,1] [filename]\n";

struct Options {
    std::string file;
    std::string com;
    bool checksum_test = false;
    bool safe = false;
    std::string backup;  // the safe write's backup file; empty: the file's name with .BAK
};

// Reads the command line; returns -1 to go on, else the exit code.
int parse(Program p, int argc, char** argv, Options& o) {
    const bool kbcopy = p == Program::kbcopy;
    if (argc < 2) {
        err(kbcopy ? kKbcopyNoArgs : kKtbcopyUsage);
        if (kbcopy) err(kKbcopyVersion);
        return 1;
    }
    // Options take effect in order, and a later file name replaces an earlier one. Help and
    // version end the parse at once; letters not tested here are ignored.
    for (int i = 1; i < argc; ++i) {
        const Word w = classify(argv[i]);
        if (!w.option) {
            o.file = form_file_name(w.text, ExtensionRule::last_component);
            continue;
        }
        const char c = w.letter();
        if (c == '?' || c == 'H') {
            err(kbcopy ? kKbcopyHelp : kKtbcopyUsage);
            return 1;
        }
        if (kbcopy && c == 'V') {
            err(kKbcopyVersion);
            return 1;
        }
        // Overrides the value run_download_tool derived from windows(), so that must be set before
        // parsing.
        if (kbcopy && c == 'W') msdos_mode = 0;
        if (c == 'X') o.checksum_test = true;
        if (c == 'C') o.com = w.text;
        if (c == 'S') {
            o.safe = true;
            // Text "S:old" names the backup "old"; a bare "S" or "S:" leaves it empty, and the
            // .BAK name is formed later.
            if (w.text.size() > 2 && w.text[1] == ':')
                o.backup = form_file_name(w.text.substr(2), ExtensionRule::last_component);
        }
    }
    return -1;
}

// The backspace puts the cursor back on the spinner character, so the next one overwrites it.
void spin(long counter) {
    if (counter % 32 == 0) out(format("%c%c", kSpinner[(counter / 32) % 4], '\b'));
}

// Close (F4h) with the plain send, abort bit cleared.
void close_exchange() {
    snd_data(kblink::kClose);
    // Clears the top bit, so aborted() must be read before the exchange is closed.
    KbFlag2 &= 0x7F;
}

bool aborted() {
    return (KbFlag2 & 0x80) != 0;
}

}  // namespace

// Expects `f` to stand just after the 4 magic bytes, which are not sent; `counter` starts at 4 so
// that a full send ends at `size`. The caller keeps ownership of `f`.
DownloadOutcome download(Program p, FILE* f, long size, bool checksum_test, bool serial,
                         int give_up_after) {
    long counter = 4;
    out("Downloading ( )\b\b");
    KbFlag2 = 0;
    if (!kblink::tool_open_download()) {
        close_exchange();
        out("\bnot possible.\n");
        if (!serial) report_cable_reason();
        return {};
    }
    // The other program stops at the first abort bit or signal, even between the two halves of a
    // byte. KBCOPY carries on, unless `give_up_after` is positive and reached.
    const bool stops = p != Program::kbcopy;
    uint8_t checksum = 0;
    bool abort = false;
    int unacknowledged = 0;  // characters in a row that KBCOPY sent in vain
    for (int c; !abort && (c = std::getc(f)) != EOF;) {
        const auto b = static_cast<uint8_t>(c);
        // The sum runs modulo 256 over the bytes after the magic.
        checksum = static_cast<uint8_t>(checksum + b);
        // High half first: 3Ah goes out as the characters for 3 and then for A.
        for (uint8_t half : {static_cast<uint8_t>(b >> 4), static_cast<uint8_t>(b & 0x0F)}) {
            const int failed = snd_data2(kblink::hex_char(half));
            if (!stops && give_up_after > 0) {
                // One acknowledged character resets the count, so only an unbroken run of failures
                // reaches the limit.
                unacknowledged = failed != 0 ? unacknowledged + 1 : 0;
                if (unacknowledged >= give_up_after) abort = true;
            }
            if (abort || (stops && (aborted() || interrupted()))) {
                abort = true;
                break;
            }
        }
        // Leaves before the count goes up, so a byte broken off halfway is not reported as sent.
        if (abort) break;
        kblink::console_key();  // a key waiting at the console is read and dropped
        ++counter;
        spin(counter);
        // KBCOPY goes on after unacknowledged bytes; only a signal stops it early.
        if (interrupted()) abort = true;
    }
    if (!abort) {
        // With the test on, two checksum characters and a different end character replace the
        // plain end.
        if (checksum_test) {
            const uint8_t t = kblink::transport_checksum(checksum);
            snd_data2(kblink::hex_char(t >> 4));
            snd_data2(kblink::hex_char(t & 0x0F));
            snd_data2(kblink::kEndChecksum);
        } else {
            snd_data2(kblink::kEnd);
        }
        // Here the abort bit counts for KBCOPY too, so a failed end is reported even after all
        // data went out.
        abort = aborted();
    }
    if (abort) {
        close_exchange();
        out(format("\baborted after sending %ld of %ld bytes.\n", counter, size));
        return {counter, true};
    }
    // The two differ when reading stopped short of, or ran past, the size measured beforehand.
    out(counter == size ? "\bdone.\n" : "\bnot ok.\n");
    close_exchange();
    return {counter, false};
}

int run_download_tool(Program p, int argc, char** argv) {
    kblink::set_program(p);
    catch_signals();
    if (p == Program::kbcopy) {
        int major, minor;
        msdos_mode = windows(major, minor) == 0 ? 1 : 0;
    }
    Options o;
    // parse gives -1 to go on, so 0 and above are exit codes.
    if (const int rc = parse(p, argc, argv, o); rc >= 0) return rc;
    if (o.file.empty()) {
        err("Error: No filename spezified.\n");
        return 2;
    }
    bool serial = false;
    if (!o.com.empty()) {
        if (const int rc = open_serial(o.com); rc != 0) return rc;
        serial = true;
    }
    if (!serial) disable_bioskey();

    FILE* f = platform::fopen_dos(o.file, "rb");
    if (!f) {
        err(format("File '%s' not found.\n", o.file.c_str()));
        return 1;
    }
    struct stat st {};
    // Anything but a regular file gets size 0 and so fails the minimum below.
    const long size =
        ::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long>(st.st_size) : 0;
    char magic[4] = {};
    // The size test comes first, so a short file is not read. Reading the magic also moves `f` to
    // where download expects it.
    if (size < kMinimumSize || std::fread(magic, 1, 4, f) != 4 ||
        std::string_view(magic, 4) != image::kMagic) {
        std::fclose(f);
        err("Fileformat is not correct.\n");
        return 1;
    }
    if (o.safe) {
        std::fclose(f);
        // Only the part from the last dot is replaced: "birch.ktb" gives "birch.BAK".
        if (o.backup.empty()) o.backup = o.file.substr(0, o.file.rfind('.')) + ".BAK";
        return safe_write(p, o.file, o.backup, o.checksum_test, serial);
    }
    const DownloadOutcome result = download(p, f, size, o.checksum_test, serial);
    std::fclose(f);
    // An abort after the last data byte (the end character unacknowledged) is no success
    // either, though every byte was counted.
    return result.counter == size && !result.aborted ? 0 : 5;
}

}  // namespace tools
