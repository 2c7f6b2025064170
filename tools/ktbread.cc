// KTBREAD: reads the keyboard's key table into a .KTB file, over a serial port or, without a
// serial parameter, over the keyboard cable through the console, and checks the result
// against the size field of the image.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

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

constexpr const char* kUsage = "Syntax: KTBREAD [/[?|H]] [[/COMn:]9600,O,8,1] [filename]\n";
// What --help adds to the described text.
constexpr const char* kHelpTail =
    "    --help  this help;  --version  the version\n"
    "  The keyboard: KTBKBD (the cable), KTBCOM1 and KTBCOM2 (the serial ports).\n";

bool use_rs232 = false;
std::optional<tools::Progress> progress;  // the line of the upload under way

// The abort bit of the path in use: the own flag byte on the serial port, the BIOS byte on
// the cable.
uint8_t& abort_flags() {
    return use_rs232 ? KbFlag2 : bios_kb_flag2;
}

// Sends a command byte; false (after close) when it stayed unacknowledged.
bool send_command(uint8_t b) {
    snd_data(b);
    if (!(abort_flags() & 0x80)) return true;
    snd_data(kblink::kClose);
    abort_flags() &= 0x7F;
    progress->end("not possible.\n");
    if (!use_rs232) tools::report_cable_reason();
    return false;
}

// The next received character, or 0 after a second without one. On the serial port only
// hex-digit make codes count (others are skipped and the wait goes on); on the cable every
// key at the console counts.
int next_char() {
    tools::TickTimeout second;
    for (;;) {
        if (use_rs232) {
            // Other codes do not stretch the second: it is the wait for a digit.
            while (const uint8_t code = getcom()) {
                if (const uint8_t c = kblink::make_code_char(code)) return c;
                if (second.expired() || tools::interrupted()) return 0;
            }
        } else if (const int c = kblink::console_key(); c >= 0) {
            return c;
        }
        if (second.expired() || tools::interrupted()) return 0;
        kblink::wait_input(second.remaining_us());
    }
}

int digit_value(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) return (c - 0x37) & 0x0F;
    return -1;
}

// What an upload received: L = 4 + the digits, the bytes after the magic, and the image's
// size field (-1 until its two bytes arrived).
struct Received {
    long l = 0;
    long bytes = 0;
    long size_field = -1;
};

// The upload; every byte goes to the file at once.
Received upload(tools::OutputFile& file) {
    Received r;
    progress.emplace("Uploading", false);
    abort_flags() &= 0x7F;
    if (!send_command(kblink::kOpen) || !send_command(kblink::kUploadTable)) return r;
    r.l = 4;
    int high = -1;
    for (;;) {
        // No table is larger than the largest EEPROM: a line that sends digits without end
        // does not fill the disk.
        if (image::kMagicSize + r.bytes >= image::kMaxImageSize) return r;
        const int v = digit_value(next_char());
        if (v < 0) return r;
        if (high < 0) {
            high = v;
        } else {
            const auto byte = static_cast<uint8_t>(high << 4 | v);
            file.write(&byte, 1);
            high = -1;
            // The size field sits at offsets 6 and 7 of the image, behind the 4-byte magic.
            const long at = image::kMagicSize + r.bytes++;
            if (at == image::kSizeField) r.size_field = long{byte} << 8;
            if (at == image::kSizeField + 1) r.size_field |= byte;
        }
        ++r.l;
        if (r.l % 32 == 0) progress->mark(r.l / 32);
    }
}

int ktb_read(const std::string& name) {
    tools::OutputFile file;
    if (!file.create(name)) {
        const int why = errno;
        err(format("File '%s' creation failed.\n", name.c_str()));
        tools::report_file_reason(name, std::strerror(why));
        return 1;
    }
    if (!file.write(image::kMagic.data(), image::kMagicSize)) {
        const int why = errno;
        err(format("Can't write into file '%s'.\n", name.c_str()));
        tools::report_file_reason(name, std::strerror(why));
        return 1;
    }
    const Received r = upload(file);
    // Complete when every digit was paired and the file is as long as its size field says.
    const long s = image::kMagicSize + r.bytes, w = r.size_field;
    const bool complete = w >= 0 && r.l == 2 * s - 4 && r.l == 2 * w - 4;
    // An upload that failed leaves an older file of the name as it was; without one, the file
    // keeps what arrived.
    const bool keep_old = !complete && file.existed();
    if (!keep_old && !file.commit()) {
        const int why = file.error();
        err(format("Can't write into file '%s'.\n", name.c_str()));
        tools::report_file_reason(name, std::strerror(why));
        return 1;
    }
    if (complete) {
        progress->end("done.\n");
        return 0;
    }
    // Without a size field in the file there is no size to show.
    out(format("aborted after reading %ld of %ld bytes.\n", r.l / 2, w >= 0 ? w - 2 : 0));
    if (keep_old) err(format("File '%s' left as it was.\n", name.c_str()));
    return 5;
}

int run(int argc, char** argv) {
    if (const int rc =
            tools::start_tool("KTBREAD", std::string(kUsage) + kHelpTail, kUsage, 1, argc, argv);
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
    if (!com_parameter_string.empty()) {
        if (const int rc = tools::open_serial(com_parameter_string); rc != 0) return rc;
        use_rs232 = true;
    }
    return ktb_read(name);
}

}  // namespace

int main(int argc, char** argv) {
    return cli::finish(run(argc, argv));
}
