// KTBREAD: reads the keyboard's key table into a .KTB file, over a serial port or, without a
// serial parameter, over the keyboard cable through the console, and checks the result
// against the size field of the image.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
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

constexpr const char* kUsage = "Syntax: KTBREAD [/[?|H]] [[/COMn:]9600,O,8,1] [filename]\n";

bool use_rs232 = false;
std::optional<tools::Progress> progress;  // the line of the upload under way

// The abort bit of the path in use: the own flag byte on the serial port, the BIOS byte on
// the cable.
uint8_t& abort_flags() {
    return use_rs232 ? kb_flag2 : bios_kb_flag2;
}

// Sends a command byte; false (after close) when it stayed unacknowledged.
bool send_command(uint8_t b) {
    snd_data(b);
    if (!(abort_flags() & 0x80)) return true;
    snd_data(kblink::kClose);
    abort_flags() &= 0x7F;
    progress->end("not possible.\n");
    tools::report_channel_reason();
    return false;
}

// The next received character, or 0 when none came within the wait: the one-second
// character time-out, or the short wait for trailing codes. On the serial port only hex-digit
// make codes count (others are skipped and the wait goes on); on the cable every key at the
// console counts.
int next_char(bool trailing) {
    tools::TickTimeout second;
    const int64_t until = platform::now_us() + tools::kTrailingWaitUs;
    auto over = [&] {
        return (trailing ? platform::now_us() >= until : second.expired()) || tools::interrupted();
    };
    auto left = [&] { return trailing ? until - platform::now_us() : second.remaining_us(); };
    for (;;) {
        if (use_rs232) {
            // Other codes do not stretch the wait: it is the wait for a digit.
            while (const uint8_t code = getcom()) {
                if (const uint8_t c = kblink::make_code_char(code)) return c;
                if (trailing && code == kblink::kUploadEnd) return 0;
                if (over()) return 0;
            }
        } else if (const int c = kblink::console_key(); c >= 0) {
            return c;
        } else if (trailing && kblink::last_cable_byte() == kblink::kUploadEnd) {
            return 0;  // the keyboard's end byte, which never reaches the console
        }
        if (over()) return 0;
        kblink::wait_input(left());
    }
}

int digit_value(int c) {
    if (c == 0) return tools::kSilent;
    if (c >= '0' && c <= '9') return c - '0';
    if ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) return (c - 0x37) & 0x0F;
    return tools::kNoDigit;
}

// One upload exchange: open and upload table, then the digits up to the end the image's size
// field announces.
tools::Upload upload_once() {
    abort_flags() &= 0x7F;
    if (!kblink::channel_ready()) {
        progress->end("not possible.\n");
        tools::report_channel_reason();
        return tools::not_taken();
    }
    if (!send_command(kblink::kOpen) || !send_command(kblink::kUploadTable))
        return tools::not_taken();
    // L counts the magic and every digit; the mark turns at every 32nd.
    return tools::receive_upload(
        tools::Expect::table, [](bool trailing) { return digit_value(next_char(trailing)); },
        [](long digits) {
            if ((4 + digits) % 32 == 0) progress->mark((4 + digits) / 32);
        });
}

int ktb_read(const std::string& name) {
    if (name == "-") tools::messages_to_error_output();  // the file goes to standard output
    tools::OutputFile file;
    if (!file.create(name)) {
        const int why = errno;
        err(format("File '%s' creation failed.\n", name.c_str()));
        tools::report_file_reason(name, platform::error_text(why));
        return 1;
    }
    // An upload that replaces a file is read twice and must agree (or equal the file).
    std::vector<uint8_t> present;
    const bool replaces = file.existed();
    if (file.old_content_readable() &&
        platform::read_file(file.target(), present, image::kMaxImageSize + 1) != 0)
        present.clear();
    progress.emplace("Uploading", false);
    tools::Upload u = tools::read_trusted(upload_once, replaces, &present);
    // An upload the keyboard did not take received nothing: L is 0.
    const bool taken = u.end != tools::UploadEnd::not_taken;
    if (!taken) u.bytes.assign(image::kMagic.begin(), image::kMagic.end());
    const bool complete = u.complete();
    // An upload that failed leaves an older file of the name as it was; without one, the file
    // keeps what arrived.
    const bool keep_old = !complete && replaces;
    if (!keep_old && (!file.write(u.bytes.data(), u.bytes.size()) || !file.commit())) {
        const int why = file.error();
        err(format("Can't write into file '%s'.\n", name.c_str()));
        tools::report_file_reason(name, platform::error_text(why));
        return 1;
    }
    if (complete) {
        progress->end("done.\n");
        return 0;
    }
    // Complete in length but not to be trusted: no shortfall to show.
    if (u.end == tools::UploadEnd::damaged || u.end == tools::UploadEnd::unconfirmed) {
        progress->end("not ok.\n");
    } else {
        // Without a size field there is no size to show.
        const long l = taken ? 4 + u.digits : 0;
        out(format("aborted after reading %ld of %ld bytes.\n", l / 2,
                   u.expected >= 0 ? u.expected - 2 : 0));
    }
    if (const std::string why = tools::upload_reason(u); !why.empty())
        tools::report_file_reason(name, why);
    if (keep_old) err(format("File '%s' left as it was.\n", name.c_str()));
    return 5;
}

int run(int argc, char** argv) {
    if (const int rc = tools::start_tool("KTBREAD", tools::help::kKtbread, kUsage, 1, argc, argv);
        rc >= 0)
        return rc;
    kblink::set_program(kblink::Program::ktbread);
    tools::catch_signals();
    if (argc < 2) {
        err(kUsage);
        return 1;
    }
    std::string name;
    for (int i = 1; i < argc; ++i) {
        const tools::Word w = tools::classify(argv[i]);
        if (!w.option) {
            name = tools::form_file_name(w.text, tools::ExtensionRule::last_component);
        } else if (w.letter() == '?' || w.letter() == 'H') {
            err(kUsage);
            return 1;
        } else if (w.letter() == 'C') {
            com_parameter_string = w.text;
        } else {
            cli::warn_ignored_option(argv[i]);
        }
    }
    if (name.empty()) {
        err("Error: No filename spezified.\n");
        return 2;
    }
    // Into "-" the file alone goes to standard output: the learning lines move too.
    if (name == "-") tools::messages_to_error_output();
    if (!com_parameter_string.empty()) {
        if (const int rc = tools::open_serial(com_parameter_string, "Uploading"); rc != 0)
            return rc;
        use_rs232 = true;
    }
    return ktb_read(name);
}

}  // namespace

int main(int argc, char** argv) {
    return cli::finish(run(argc, argv));
}
