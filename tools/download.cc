// KBCOPY and KTBCOPY: writes a key-table file into the keyboard.
#include "tools/download.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/image_layout.h"
#include "kblink/kblink.h"
#include "platform/file_writer.h"
#include "platform/files.h"
#include "platform/program_cli.h"
#include "tools/help_texts.h"
#include "tools/safe_write.h"
#include "tools/tool_args.h"
#include "tools/tool_io.h"

using namespace kblink;

namespace tools {

namespace {

using kblink::Program;

constexpr long kMinimumSize = 302;  // the header up to its block chain start, at least
constexpr int kGiveUpAfter = 2;     // KBCOPY: characters in a row unacknowledged, the link is lost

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

std::string_view first_line(std::string_view text) {
    return text.substr(0, text.find('\n') + 1);
}

// Reads the command line; returns -1 to go on, else the exit code.
int parse(Program p, int argc, char** argv, Options& o) {
    const bool kbcopy = p == Program::kbcopy;
    if (argc < 2) {
        err(kbcopy ? kKbcopyNoArgs : kKtbcopyUsage);
        if (kbcopy) err(kKbcopyVersion);
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        const Word w = classify(argv[i], true);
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
        bool used = true;
        if (kbcopy && c == 'W')
            msdos_mode = 0;
        else if (c == 'X')
            o.checksum_test = true;
        else if (c == 'C')
            o.com = w.text;
        else if (c != 'S')
            used = false;
        if (!used) cli::warn_ignored_option(argv[i]);
        if (c == 'S') {
            o.safe = true;
            if (w.text.size() > 2 && w.text[1] == ':')
                o.backup = form_file_name(w.text.substr(2), ExtensionRule::last_component);
        }
    }
    return -1;
}

// Close (F4h) with the plain send, abort bit cleared.
void close_exchange() {
    snd_data(kblink::kClose);
    kb_flag2 &= 0x7F;
}

bool aborted() {
    return (kb_flag2 & 0x80) != 0;
}

}  // namespace

DownloadOutcome download(Program p, FILE* f, long size, bool checksum_test, bool serial) {
    long counter = 4;
    Progress progress("Downloading");
    kb_flag2 = 0;
    // Nothing is sent on a line that cannot be opened.
    if (!kblink::channel_ready()) {
        progress.end("not possible.\n");
        report_channel_reason();
        return {};
    }
    if (!kblink::tool_open_download()) {
        close_exchange();
        progress.end("not possible.\n");
        if (!serial) report_cable_reason();
        return {};
    }
    const bool stops = p != Program::kbcopy;
    uint8_t checksum = 0;
    bool abort = false;
    // KBCOPY goes on after a character the keyboard did not acknowledge, but remembers it: the
    // keyboard may lack it or hold it twice. Characters in a row that went unacknowledged mean
    // the link is lost, and the rest is not sent in vain.
    int failures = 0, in_a_row = 0;
    for (int c; !abort && (c = std::getc(f)) != EOF;) {
        const auto b = static_cast<uint8_t>(c);
        checksum = static_cast<uint8_t>(checksum + b);
        for (uint8_t half : {static_cast<uint8_t>(b >> 4), static_cast<uint8_t>(b & 0x0F)}) {
            // Counted on the sends themselves: the LED carrier reports only its last part.
            const long failed_before = kblink::failed_sends();
            snd_data2(kblink::hex_char(half));
            const bool failed = kblink::failed_sends() != failed_before;
            if (!stops) {
                failures += failed ? 1 : 0;
                in_a_row = failed ? in_a_row + 1 : 0;
                if (in_a_row >= kGiveUpAfter) abort = true;
            }
            if (abort || (stops && (aborted() || interrupted()))) {
                abort = true;
                break;
            }
        }
        if (abort) break;
        kblink::console_key();  // a key waiting at the console is read and dropped
        ++counter;
        if (counter % 32 == 0) progress.mark(counter / 32);
        // KBCOPY goes on after unacknowledged bytes; only a signal stops it early.
        if (interrupted()) abort = true;
    }
    if (!abort) {
        const long end_failed_before = kblink::failed_sends();
        if (checksum_test) {
            const uint8_t t = kblink::transport_checksum(checksum);
            snd_data2(kblink::hex_char(t >> 4));
            snd_data2(kblink::hex_char(t & 0x0F));
            snd_data2(kblink::kEndChecksum);
        } else {
            snd_data2(kblink::kEnd);
        }
        // On the cable every controller write clears the abort bit, so the characters that
        // failed on the way are counted here too.
        abort = aborted() || failures > 0 || kblink::failed_sends() != end_failed_before;
    }
    if (abort) {
        close_exchange();
        progress.end(format("aborted after sending %ld of %ld bytes.\n", counter, size));
        return {counter, true};
    }
    progress.end(counter == size ? "done.\n" : "not ok.\n");
    close_exchange();
    return {counter, false};
}

int run_download_tool(Program p, int argc, char** argv) {
    const bool kbcopy = p == Program::kbcopy;
    const char* name = kbcopy ? "KBCOPY" : p == Program::ktbcopy ? "KTBCOPY" : "KTBCOPY-LED";
    const char* help = kbcopy                  ? help::kKbcopy
                       : p == Program::ktbcopy ? help::kKtbcopy
                                               : help::kKtbcopyLed;
    if (const int rc =
            start_tool(name, help, first_line(kbcopy ? kKbcopyHelp : kKtbcopyUsage), 1, argc, argv);
        rc >= 0)
        return rc;
    kblink::set_program(p);
    catch_signals();
    if (p == Program::kbcopy) {
        int major, minor;
        msdos_mode = windows(major, minor) == 0 ? 1 : 0;
    }
    Options o;
    if (const int rc = parse(p, argc, argv, o); rc >= 0) return rc;
    if (o.file.empty()) {
        err("Error: No filename spezified.\n");
        return 2;
    }
    bool serial = false;
    if (!o.com.empty()) {
        if (const int rc =
                open_serial(o.com, o.safe ? "Reading the keyboard's table" : "Downloading");
            rc != 0)
            return rc;
        serial = true;
    }
    if (!serial) disable_bioskey();

    FILE* f = platform::fopen_dos(o.file, "rb");
    if (!f) {
        const int why = errno;
        err(format("File '%s' not found.\n", o.file.c_str()));
        // A file that is there but cannot be read: the system's reason, on a line of its own.
        if (why != ENOENT) report_file_reason(o.file, std::strerror(why));
        return 1;
    }
    struct stat st {};
    const bool stat_ok = ::fstat(fileno(f), &st) == 0;
    const long size = stat_ok && S_ISREG(st.st_mode) ? static_cast<long>(st.st_size) : 0;
    char magic[4] = {};
    const bool read_ok = size >= kMinimumSize && std::fread(magic, 1, 4, f) == 4;
    const int read_errno = errno;
    if (!read_ok || std::string_view(magic, 4) != image::kMagic) {
        std::fclose(f);
        err("Fileformat is not correct.\n");
        if (stat_ok && S_ISDIR(st.st_mode))
            report_file_reason(o.file, std::strerror(EISDIR));
        else if (size >= kMinimumSize && !read_ok)
            report_file_reason(o.file, std::strerror(read_errno));
        else if (size < kMinimumSize)
            report_file_reason(o.file, format("%ld bytes; a key-table image holds at least %ld",
                                              size, kMinimumSize));
        else
            report_file_reason(o.file, "no key-table image (it does not start with \"Halv\")");
        return 1;
    }
    if (o.safe) {
        if (o.backup.empty()) o.backup = o.file.substr(0, o.file.rfind('.')) + ".BAK";
        // The backup would overwrite the table before it is sent: refused before anything is.
        if (platform::same_file(o.backup, o.file)) {
            std::fclose(f);
            err(format("Error: the backup '%s' is the table to be written: nothing written.\n",
                       o.backup.c_str()));
            return 1;
        }
        // A failed write is undone by downloading the backup file again, so the backup must
        // be a file that gives its bytes back: not the standard output, a device or a FIFO.
        struct stat bst;
        const std::string where = platform::resolve_dos_name(o.backup);
        if (o.backup == "-" ||
            (::stat(where.c_str(), &bst) == 0 && !S_ISREG(bst.st_mode) && !S_ISDIR(bst.st_mode))) {
            std::fclose(f);
            err(format("Error: the backup '%s' is not a regular file: nothing written.\n",
                       o.backup.c_str()));
            return 1;
        }
        std::fclose(f);
        return safe_write(p, o.file, o.backup, o.checksum_test, serial);
    }
    const DownloadOutcome result = download(p, f, size, o.checksum_test, serial);
    std::fclose(f);
    // Once data went out, a download that did not end cleanly may have left anything.
    if (result.aborted)
        out("The keyboard's table is now unknown: write the table again with /S to have it "
            "checked.\n");
    // An abort after the last data byte (the end character unacknowledged) is no success
    // either, though every byte was counted.
    return result.counter == size && !result.aborted ? 0 : 5;
}

}  // namespace tools
