// Reads the keyboard's table with the upload exchange on the tool's own carrier, and runs the
// read - write - read back - restore sequence of the safe write.
#include "tools/safe_write.h"

#include <cstdio>
#include <vector>

#include "core/image_layout.h"
#include "kblink/kblink.h"
#include "platform/clock.h"
#include "platform/file_writer.h"
#include "platform/files.h"
#include "tools/download.h"
#include "tools/table_upload.h"
#include "tools/tool_io.h"
#include "tools/upload_wait.h"

using namespace kblink;

namespace tools {
namespace {

using kblink::Program;
using Image = std::vector<uint8_t>;

constexpr int kReadTries = 2;         // a read that fails is harmless: it is tried again
constexpr size_t kMinimumSize = 302;  // as the download tools demand of a file

// True when the tool sends on the LED carrier (the keyboard hangs behind a layer that passes
// only LED commands).
bool led_carrier(Program p, bool serial) {
    return p == Program::ktbcopy_led || (p == Program::kbcopy && msdos_mode == 0 && !serial);
}

// The next code the keyboard sends as a digit value, kNoDigit for any other code, kSilent
// when nothing came within the wait (a second, or the short wait for trailing codes). After the
// table the keyboard's end code is awaited, so it is not left for the next exchange.
int next_digit(bool serial, bool trailing) {
    TickTimeout second;
    const int64_t until = platform::now_us() + kTrailingWaitUs;
    for (;;) {
        uint8_t c = 0;
        if (serial) {
            const uint8_t code = getcom();
            if (trailing && code == kblink::kUploadEnd) return kSilent;
            if (code != 0) c = kblink::make_code_char(code) ? kblink::make_code_char(code) : 0x40;
        } else {
            c = read_keyboard_code();
            if (trailing && c == 0 && last_kbd == kblink::kUploadEnd) return kSilent;
        }
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c != 0) return kNoDigit;
        if ((trailing ? platform::now_us() >= until : second.expired()) || interrupted())
            return kSilent;
        kblink::wait_input(trailing ? until - platform::now_us() : second.remaining_us());
    }
}

// The keyboard holds `want` when what it sent back is the same from the fifth byte on (the
// magic never travels).
bool same_table(const Image& got, const Image& want) {
    return got.size() == want.size() &&
           std::equal(got.begin() + image::kMagicSize, got.end(), want.begin() + image::kMagicSize);
}

// One upload of the keyboard's table with the tool's carrier, on a progress line of its own.
Upload upload_once(Program p, bool serial, const char* what) {
    Progress progress(what);
    if (!serial) open_keyboard();
    kb_flag2 = 0;
    last_kbd = 0;
    if (!kblink::channel_ready()) {
        progress.end("not possible.\n");
        report_channel_reason();
        return not_taken();
    }
    if (led_carrier(p, serial)) {
        kblink::snd_led(kblink::kUploadTable);
    } else {
        snd_data(kblink::kOpen);
        if (!(kb_flag2 & 0x80)) snd_data(kblink::kUploadTable);
    }
    if (kb_flag2 & 0x80) {
        snd_data(kblink::kClose);
        kb_flag2 &= 0x7F;
        progress.end("not possible.\n");
        return not_taken();
    }
    Upload u = receive_upload(
        Expect::table, [serial](bool trailing) { return next_digit(serial, trailing); },
        [&progress](long digits) {
            if (digits % 2 == 0 && (4 + digits / 2) % 32 == 0) progress.mark((4 + digits / 2) / 32);
        });
    // The table is downloaded again from the backup, so it must be one a download takes.
    if (u.complete() && u.bytes.size() < kMinimumSize) u.end = UploadEnd::bad_size;
    progress.end(u.complete() ? "done.\n" : "not ok.\n");
    if (!u.complete()) err(upload_reason(u) + "\n");
    return u;
}

// Reads the keyboard's table, trusted only when two reads agree or one equals `known`.
Upload read_keyboard(Program p, bool serial, const Image* known) {
    int reads = 0;
    return read_trusted(
        [&] {
            return upload_once(p, serial,
                               reads++ == 0 ? "Reading the keyboard's table" : "Reading it again");
        },
        true, known);
}

// Which of two tables a read-back found.
enum class Holds { first, second, neither };

// Reads the table back after a write: it holds `first` or `second` when a read equals it (a
// damaged read cannot), else it is read once more before it counts as neither.
Holds read_back(Program p, bool serial, const Image& first, const Image& second) {
    for (int attempt = 0; attempt < kReadTries && !interrupted(); ++attempt) {
        const Upload u = upload_once(p, serial, "Reading back");
        if (u.complete() && same_table(u.bytes, first)) return Holds::first;
        if (u.complete() && same_table(u.bytes, second)) return Holds::second;
    }
    return Holds::neither;
}

// Downloads the image file `path` with the tool's own exchange.
bool write_keyboard(Program p, const std::string& path, bool checksum_test, bool serial) {
    FILE* f = platform::fopen_dos(path, "rb");
    if (f == nullptr) return false;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, image::kMagicSize, SEEK_SET);
    if (!serial) disable_bioskey();
    const DownloadOutcome result = download(p, f, size, checksum_test, serial);
    std::fclose(f);
    return result.complete(size);
}

bool read_file(const std::string& path, Image& img) {
    FILE* f = platform::fopen_dos(path, "rb");
    if (f == nullptr) return false;
    img.resize(image::kMaxImageSize + 1);
    img.resize(std::fread(img.data(), 1, img.size(), f));
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

}  // namespace

int safe_write(Program p, const std::string& file, const std::string& backup, bool checksum_test,
               bool serial) {
    Image wanted;
    if (!read_file(file, wanted)) {
        err(format("File '%s' not found.\n", file.c_str()));
        return 1;
    }
    // The backup is the only way back: it is trusted only when two reads agree (or the
    // keyboard holds the new table already).
    const Upload first = read_keyboard(p, serial, &wanted);
    if (!first.complete()) {
        out(first.end == UploadEnd::unconfirmed
                ? "The keyboard's table could not be read twice alike: nothing written, the old "
                  "table stays.\n"
                : "The keyboard's table could not be read: nothing written, the old table "
                  "stays.\n");
        return kExitOldTable;
    }
    const Image& old = first.bytes;
    // A run that changes nothing leaves an existing backup alone: it may hold the table of an
    // earlier run, which the keyboard's present (equal) table would overwrite.
    const bool same = same_table(old, wanted);
    // The backup rule never loses an older backup: a backup file that holds another table (the
    // only copy of the table an earlier run replaced) is kept, and this one takes the next free
    // name, which the messages name.
    std::string kept = backup;
    if (!same || platform::name_kind(backup) == platform::NameKind::kMissing) {
        const platform::Backup b = platform::write_backup(backup, old, file);
        if (b.error != 0) {
            err(format("Can't write the backup '%s': nothing written.\n%s: %s\n", backup.c_str(),
                       backup.c_str(), platform::error_text(b.error).c_str()));
            return kExitOldTable;
        }
        if (b.path != platform::resolve_dos_name(backup)) kept = b.path;
        out(format("Old table kept in '%s'.\n", kept.c_str()));
    }
    if (same) {
        out("The keyboard holds this table already: nothing written.\n");
        return 0;
    }
    write_keyboard(p, file, checksum_test, serial);
    switch (read_back(p, serial, wanted, old)) {
        case Holds::first:
            out("New table written and checked.\n");
            return 0;
        case Holds::second:
            out("The new table was not taken: the keyboard holds its old table.\n");
            return kExitOldTable;
        case Holds::neither:
            break;
    }
    out(format("The keyboard does not hold the new table: writing the backup '%s' back.\n",
               kept.c_str()));
    write_keyboard(p, kept, checksum_test, serial);
    switch (read_back(p, serial, old, wanted)) {
        case Holds::first:
            out("Old table restored.\n");
            return kExitOldTable;
        case Holds::second:
            out("The backup was not taken: the keyboard holds the new table.\n");
            return 0;
        case Holds::neither:
            break;
    }
    out(
        format("The keyboard's table is unknown: neither table could be checked. The old "
               "table, read twice alike before the write, is in '%s'.\n",
               kept.c_str()));
    return kExitStateUnknown;
}

}  // namespace tools
