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
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/program_cli.h"
#include "tools/help_texts.h"
#include "tools/table_upload.h"
#include "tools/tool_args.h"
#include "tools/tool_io.h"
#include "tools/upload_wait.h"

using namespace kblink;

namespace {

using tools::err;
using tools::format;
using tools::out;

constexpr const char* kUsage = "Syntax: KBREAD [/[?|H]] [filename]\n";
constexpr size_t kBufferSize = 8192;  // the largest EEPROM

constexpr int kExitFile = 1;
constexpr int kExitChecksum = 4;
constexpr int kExitIncomplete = 5;

bool readall = false;
bool keyboard_open = false;

// The next received code as a hex-digit character, or 0 when none came within the wait: the
// one-second character time-out, or the short wait for trailing codes.
uint8_t next_char(bool trailing) {
    tools::TickTimeout second;
    const int64_t until = platform::now_us() + tools::kTrailingWaitUs;
    for (;;) {
        if (const uint8_t c = read_keyboard_code()) return c;
        // The keyboard's end byte, which the handler does not keep.
        if (trailing && last_kbd == kblink::kUploadEnd) return 0;
        if ((trailing ? platform::now_us() >= until : second.expired()) || tools::interrupted())
            return 0;
        kblink::wait_input(trailing ? until - platform::now_us() : second.remaining_us());
    }
}

int digit_value(uint8_t c) {
    if (c == 0) return tools::kSilent;
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return tools::kNoDigit;
}

// Fails the upload at its start: close, abort bit cleared, the message.
void not_possible(tools::Progress& progress, const char* text) {
    snd_data(kblink::kClose);
    kb_flag2 &= 0x7F;
    progress.end(text);
    tools::report_cable_reason();
}

// One upload exchange; the caller ends the progress line unless the command was not taken.
tools::Upload upload_once(tools::Progress& progress) {
    if (!keyboard_open) {
        if (!open_keyboard()) {
            err("Error: Out of memory.\n");
            std::exit(kExitIncomplete);
        }
        keyboard_open = true;
    }
    kb_flag2 &= 0x7F;
    // Nothing is sent to a cable that cannot be opened.
    if (!kblink::channel_ready()) {
        progress.end("not possible. 1\n");
        tools::report_cable_reason();
        return tools::not_taken();
    }
    // The LED carrier of upload table (01h) or upload EEPROM (06h), spelt out by hand.
    if (snd_data(kblink::kLedCommand) != 0) {
        not_possible(progress, "not possible. 1\n");
        return tools::not_taken();
    }
    if (snd_data(readall ? 0x16 : 0x11) != 0) {
        not_possible(progress, "not possible. 2\n");
        return tools::not_taken();
    }
    snd_data(kblink::kLedCommand);
    snd_data(0x20);
    // A mark after every 64 bytes.
    return tools::receive_upload(
        readall ? tools::Expect::eeprom : tools::Expect::table,
        [](bool trailing) { return digit_value(next_char(trailing)); },
        [&progress](long digits) {
            if (digits % 128 == 0) progress.mark(digits / 128);
        });
}

// /@: the 16-bit sum of the bytes from offset 4 on must equal the word at offsets 2 and 3.
// Returns the reason it does not ("" when it does).
std::string checksum_failure(const std::vector<uint8_t>& dump) {
    if (dump.size() < 4) return "shorter than its 4-byte header";
    uint16_t sum = 0;
    for (size_t i = 4; i < dump.size(); ++i) sum = static_cast<uint16_t>(sum + dump[i]);
    const unsigned stated = dump[2] << 8 | dump[3];
    if (sum == stated) return "";
    return format("the bytes from offset 4 add up to %04Xh, its header says %04Xh",
                  static_cast<unsigned>(sum), stated);
}

// One upload into the file `name`. Returns 0, an exit code, or -1 when the upload was not
// possible (a new file then holds only the magic, or nothing with /@). An upload that was not
// complete, or a dump whose checksum fails, leaves an older file of the name as it was; without
// one, the new file keeps what arrived. "done." is said only of a table or dump that is kept.
int ktb_read(const std::string& name) {
    if (name == "-") tools::messages_to_error_output();  // the file goes to standard output
    tools::OutputFile file;
    if (!file.create(name)) {
        const int why = errno;
        err(format("File '%s' creation failed.\n", name.c_str()));
        tools::report_file_reason(name, platform::error_text(why));
        return kExitFile;
    }
    // A table upload that replaces a file is read twice and must agree (or equal the file); a
    // dump is checked by its own checksum.
    std::vector<uint8_t> present;
    const bool confirm = file.existed() && !readall;
    if (confirm && file.old_content_readable() &&
        platform::read_file(file.target(), present, kBufferSize + 1) != 0)
        present.clear();
    tools::Progress progress("Uploading");
    const tools::Upload u =
        tools::read_trusted([&progress] { return upload_once(progress); }, confirm, &present);
    int rc = 0;
    std::string why;
    if (u.end == tools::UploadEnd::not_taken) {
        rc = -1;
    } else if (!u.complete()) {
        if (u.end == tools::UploadEnd::damaged || u.end == tools::UploadEnd::unconfirmed) {
            progress.end("not ok.\n");
        } else if (readall) {
            progress.end(u.expected >= 0
                             ? format("aborted after reading %zu of %ld bytes.\n", u.bytes.size(),
                                      u.expected)
                             : format("aborted after reading %zu bytes.\n", u.bytes.size()));
        } else {
            progress.end(format("aborted after reading %zu of %ld bytes.\n", u.bytes.size(),
                                u.expected >= 0 ? u.expected : 0));
        }
        why = tools::upload_reason(u);
        rc = kExitIncomplete;
    } else if (readall && !(why = checksum_failure(u.bytes)).empty()) {
        progress.end("not ok.\n");
        out("EEPROM-Checksum not ok\n");
        rc = kExitChecksum;
    } else {
        progress.end("done.\n");
    }
    if (!why.empty()) tools::report_file_reason(name, why);
    if (rc != 0 && file.existed()) {
        err(format("File '%s' left as it was.\n", name.c_str()));
        return rc;
    }
    // A table upload that was not possible leaves a file of the magic alone; an EEPROM dump
    // carries its own header in place of the magic.
    std::vector<uint8_t> content = u.bytes;
    if (rc < 0)
        content = readall ? std::vector<uint8_t>{}
                          : std::vector<uint8_t>(image::kMagic.begin(), image::kMagic.end());
    if (!file.write(content.data(), content.size()) || !file.commit()) {
        err(format("Can't write into file '%s'.\n", name.c_str()));
        tools::report_file_reason(name, platform::error_text(file.error()));
        return kExitIncomplete;
    }
    // The empty dump of an upload that was not possible fails its checksum test.
    if (rc < 0 && readall) {
        out("EEPROM-Checksum not ok\n");
        tools::report_file_reason(name, checksum_failure({}));
        return kExitChecksum;
    }
    return rc;
}

int run(int argc, char** argv) {
    if (const int rc = tools::start_tool("KBREAD", tools::help::kKbread, kUsage, 1, argc, argv);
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
