// KBREAD: reads the keyboard's key table, or with /@ its whole EEPROM, over the keyboard
// cable into .KTB files, one upload per file name, and with /@ tests the EEPROM checksum.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/image_layout.h"
#include "kblink/kblink.h"
#include "platform/files.h"
#include "platform/program_cli.h"
#include "tools/tool_args.h"
#include "tools/tool_io.h"
#include "tools/upload_wait.h"

namespace {

using tools::err;
using tools::format;
using tools::out;

constexpr const char* kUsage = "Syntax: KBREAD [/[?|H]] [filename]\n";
// What --help adds to the described text.
constexpr const char* kHelpTail =
    "    /@      the following files get the whole EEPROM, its checksum tested\n"
    "    --help  this help;  --version  the version\n"
    "  The keyboard: KTBKBD (the cable).\n";
constexpr size_t kBufferSize = 8192;  // the largest EEPROM

constexpr int kExitFile = 1;
constexpr int kExitChecksum = 4;
constexpr int kExitIncomplete = 5;

bool readall = false;
bool keyboard_open = false;

// The next received code as a hex-digit character, or 0 after a second without one.
uint8_t next_char() {
    tools::TickTimeout second;
    for (;;) {
        if (const uint8_t c = ReadKeyboard()) return c;
        if (second.expired() || tools::interrupted()) return 0;
        kblink::wait_input(second.remaining_us());
    }
}

int digit_value(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Fails the upload at its start: close, abort bit cleared, the message.
void not_possible(tools::Progress& progress, const char* text) {
    snd_data(kblink::kClose);
    KbFlag2 &= 0x7F;
    progress.end(text);
    tools::report_cable_reason();
}

// What an upload brought: the bytes, and whether it ended cleanly (a second of silence after
// whole bytes) rather than on a code that is no digit or half a byte.
struct Upload {
    int bytes = -1;  // -1: the keyboard did not take the command
    bool clean = false;
};

// Uploads into `buf`; the caller ends the progress line unless the command was not taken.
Upload upload(std::vector<uint8_t>& buf, tools::Progress& progress) {
    if (!keyboard_open) {
        if (!OpenKeyboard()) {
            err("Error: Out of memory.\n");
            std::exit(kExitIncomplete);
        }
        keyboard_open = true;
    }
    KbFlag2 &= 0x7F;
    // The LED carrier of upload table (01h) or upload EEPROM (06h), spelt out by hand.
    if (snd_data(kblink::kLedCommand) != 0) {
        not_possible(progress, "not possible. 1\n");
        return {};
    }
    if (snd_data(readall ? 0x16 : 0x11) != 0) {
        not_possible(progress, "not possible. 2\n");
        return {};
    }
    snd_data(kblink::kLedCommand);
    snd_data(0x20);
    Upload u{0, false};
    size_t n = 0;
    int high = -1;
    for (;;) {
        if (n == buf.size()) {
            u.clean = high < 0;
            break;
        }
        const uint8_t c = next_char();
        const int v = digit_value(c);
        if (v < 0) {
            u.clean = c == 0 && high < 0;
            break;
        }
        if (high < 0) {
            high = v;
            continue;
        }
        buf[n++] = static_cast<uint8_t>(high << 4 | v);
        high = -1;
        if (n % 64 == 0) progress.mark(static_cast<long>(n / 64));
    }
    u.bytes = static_cast<int>(n);
    return u;
}

// /@: the 16-bit sum of the bytes from offset 4 on must equal the word at offsets 2 and 3.
// Prints the failure, naming the dump and the sums.
bool checksum_ok(const std::string& name, const uint8_t* dump, size_t n) {
    uint16_t sum = 0;
    for (size_t i = 4; i < n; ++i) sum = static_cast<uint16_t>(sum + dump[i]);
    const unsigned stated = n >= 4 ? dump[2] << 8 | dump[3] : 0;
    if (n >= 4 && sum == stated) return true;
    out("EEPROM-Checksum not ok\n");
    tools::report_file_reason(
        name, n >= 4 ? format("the bytes from offset 4 add up to %04Xh, its header says %04Xh",
                              static_cast<unsigned>(sum), stated)
                     : std::string("shorter than its 4-byte header"));
    return false;
}

// A table upload is complete when the image is as long as its size field says (the magic in
// front); a dump when it ended cleanly (its checksum is tested apart).
bool complete(const Upload& u, const std::vector<uint8_t>& buf) {
    if (!u.clean || u.bytes < 0) return false;
    if (readall) return u.bytes >= 4;
    const size_t size = static_cast<size_t>(u.bytes) + image::kMagicSize;
    return size >= image::kSizeField + 2 &&
           image::get16(buf.data() + image::kSizeField - image::kMagicSize) == size;
}

// One upload into the file `name`. Returns 0, an exit code, or -1 when the upload was not
// possible (a new file then holds only the magic, or nothing with /@). An upload that was not
// complete, or a dump whose checksum fails, leaves an older file of the name as it was; without
// one, the new file keeps what arrived.
int ktb_read(const std::string& name) {
    std::vector<uint8_t> buf(kBufferSize);
    tools::Progress progress("Uploading");
    const Upload u = upload(buf, progress);
    const size_t count = u.bytes > 0 ? static_cast<size_t>(u.bytes) : 0;
    int rc = 0;
    if (u.bytes < 0) {
        rc = -1;
    } else if (!complete(u, buf)) {
        if (readall) {
            progress.end(format("aborted after reading %zu bytes.\n", count));
        } else {
            const long field = count + image::kMagicSize >= image::kSizeField + 2
                                   ? image::get16(buf.data() + image::kSizeField - 4)
                                   : 0;
            progress.end(format("aborted after reading %zu of %ld bytes.\n",
                                count + image::kMagicSize, field));
        }
        rc = kExitIncomplete;
    } else {
        progress.end("done.\n");
        if (readall && !checksum_ok(name, buf.data(), count)) rc = kExitChecksum;
    }
    tools::OutputFile file;
    if (!file.create(name)) {
        const int why = errno;
        err(format("File '%s' creation failed.\n", name.c_str()));
        tools::report_file_reason(name, std::strerror(why));
        return kExitFile;
    }
    // An EEPROM dump carries its own header in place of the magic.
    if (!readall && !file.write(image::kMagic.data(), image::kMagicSize)) {
        err(format("Can't write into file '%s'.\n", name.c_str()));
        tools::report_file_reason(name, std::strerror(file.error()));
        return kExitFile;
    }
    if (rc != 0 && file.existed()) {
        err(format("File '%s' left as it was.\n", name.c_str()));
        return rc;
    }
    const bool written = file.write(buf.data(), count);
    if (!file.commit() || !written) {
        err(format("Can't write into file '%s'.\n", name.c_str()));
        tools::report_file_reason(name, std::strerror(file.error()));
        return kExitIncomplete;
    }
    // The empty dump of an upload that was not possible fails its checksum test.
    if (u.bytes < 0 && readall && !checksum_ok(name, buf.data(), 0)) return kExitChecksum;
    return rc;
}

int run(int argc, char** argv) {
    if (const int rc =
            tools::start_tool("KBREAD", std::string(kUsage) + kHelpTail, kUsage, 1, argc, argv);
        rc >= 0)
        return rc;
    kblink::set_program(kblink::Program::kbread);
    tools::catch_signals();
    if (argc < 2) {
        err(kUsage);
        return 1;
    }
    bool failed_start = false;
    for (int i = 1; i < argc; ++i) {
        const tools::Word w = tools::classify(argv[i]);
        if (w.option) {
            if (w.letter() == '?' || w.letter() == 'H') {
                err(kUsage);
                return 1;
            }
            if (w.text == "@")
                readall = true;
            else
                cli::warn_ignored_option(argv[i]);
            continue;
        }
        const int rc = ktb_read(tools::form_file_name(w.text, tools::ExtensionRule::any_point));
        if (rc > 0) return rc;
        if (rc < 0) failed_start = true;
        // A signal ends the run after the upload it cut short.
        if (tools::interrupted()) return kExitIncomplete;
    }
    // An upload the keyboard did not take is not reported as success.
    return failed_start ? kExitIncomplete : 0;
}

}  // namespace

int main(int argc, char** argv) {
    return cli::finish(run(argc, argv));
}
