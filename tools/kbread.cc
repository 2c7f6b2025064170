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

// Uploads into `buf`; returns the bytes received, or -1 when the keyboard did not take the
// command.
int upload(std::vector<uint8_t>& buf) {
    if (!keyboard_open) {
        if (!OpenKeyboard()) {
            err("Error: Out of memory.\n");
            std::exit(kExitIncomplete);
        }
        keyboard_open = true;
    }
    tools::Progress progress("Uploading");
    KbFlag2 &= 0x7F;
    // The LED carrier of upload table (01h) or upload EEPROM (06h), spelt out by hand.
    if (snd_data(kblink::kLedCommand) != 0) {
        not_possible(progress, "not possible. 1\n");
        return -1;
    }
    if (snd_data(readall ? 0x16 : 0x11) != 0) {
        not_possible(progress, "not possible. 2\n");
        return -1;
    }
    snd_data(kblink::kLedCommand);
    snd_data(0x20);
    size_t n = 0;
    int high = -1;
    while (n < buf.size()) {
        const int v = digit_value(next_char());
        if (v < 0) break;
        if (high < 0) {
            high = v;
            continue;
        }
        buf[n++] = static_cast<uint8_t>(high << 4 | v);
        high = -1;
        if (n % 64 == 0) progress.mark(static_cast<long>(n / 64));
    }
    progress.end("done.\n");
    return static_cast<int>(n);
}

// /@: the 16-bit sum of the bytes from offset 4 on must equal the word at offsets 2 and 3.
int ktb_check(const std::string& name) {
    FILE* f = platform::fopen_dos(name, "rb");
    if (!f) {
        const int why = errno;
        err(format("File '%s' open failed.\n", name.c_str()));
        tools::report_file_reason(name, std::strerror(why));
        return kExitFile;
    }
    uint8_t header[4];
    bool ok = std::fread(header, 1, 4, f) == 4;
    uint16_t sum = 0;
    for (int c; ok && (c = std::getc(f)) != EOF;) sum = static_cast<uint16_t>(sum + c);
    std::fclose(f);
    const unsigned stated = header[2] << 8 | header[3];
    if (ok && sum == stated) return 0;
    out("EEPROM-Checksum not ok\n");
    // Which dump, and why.
    tools::report_file_reason(
        name, ok ? format("the bytes from offset 4 add up to %04Xh, its header says %04Xh",
                          static_cast<unsigned>(sum), stated)
                 : std::string("shorter than its 4-byte header"));
    return kExitChecksum;
}

// One upload into the file `name`. Returns 0, an exit code, or -1 when the upload was not
// possible (a new file then holds only the magic, or nothing with /@).
int ktb_read(const std::string& name) {
    std::vector<uint8_t> buf(kBufferSize);
    const int n = upload(buf);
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
    // An upload the keyboard did not take leaves an older file of the name as it was.
    if (n < 0 && file.existed()) {
        err(format("File '%s' left as it was.\n", name.c_str()));
        return -1;
    }
    const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
    const bool written = file.write(buf.data(), count);
    if (!file.commit() || !written) {
        err(format("Can't write into file '%s'.\n", name.c_str()));
        tools::report_file_reason(name, std::strerror(file.error()));
        return kExitIncomplete;
    }
    if (readall)
        if (const int rc = ktb_check(name); rc != 0) return rc;
    return n < 0 ? -1 : 0;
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
