// Reads the keyboard's table with the upload exchange on the tool's own carrier, and runs the
// read - write - read back - restore sequence of the safe write.
#include "tools/safe_write.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/image_layout.h"
#include "kblink/kblink.h"
#include "platform/files.h"
#include "tools/download.h"
#include "tools/tool_io.h"
#include "tools/upload_wait.h"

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

// The next hex digit the keyboard sends (its value), -1 for any other code, -2 after a second
// of silence.
int next_digit(bool serial) {
    TickTimeout second;
    for (;;) {
        uint8_t c = 0;
        if (serial) {
            const uint8_t code = getcom();
            if (code != 0) c = kblink::make_code_char(code) ? kblink::make_code_char(code) : 0x40;
        } else {
            c = ReadKeyboard();
        }
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c != 0) return -1;
        if (second.expired() || interrupted()) return -2;
        kblink::wait_input(second.remaining_us());
    }
}

// After the last byte: the keyboard's end code, or what else it still sends, within a second.
void drain_upload(bool serial) {
    TickTimeout second;
    while (!second.expired()) {
        if (serial) {
            while (const uint8_t code = getcom())
                if (code == kblink::kUploadEnd) return;
        } else {
            ReadKeyboard();
            if (last_kbd == kblink::kUploadEnd) return;
        }
        kblink::wait_input(second.remaining_us());
    }
}

// One upload of the keyboard's table, the magic put in front. False when the keyboard did
// not take the command or stopped before the image was complete.
bool upload_once(Program p, bool serial, Image& img, Progress& progress) {
    img.assign(image::kMagic.begin(), image::kMagic.end());
    if (!serial) OpenKeyboard();
    KbFlag2 = 0;
    last_kbd = 0;
    if (led_carrier(p, serial)) {
        kblink::snd_led(kblink::kUploadTable);
    } else {
        snd_data(kblink::kOpen);
        if (!(KbFlag2 & 0x80)) snd_data(kblink::kUploadTable);
    }
    if (KbFlag2 & 0x80) {
        snd_data(kblink::kClose);
        KbFlag2 &= 0x7F;
        return false;
    }
    size_t size = image::kMaxImageSize;
    for (int high = -1; img.size() < size;) {
        const int v = next_digit(serial);
        if (v < 0) return false;
        if (high < 0) {
            high = v;
            continue;
        }
        img.push_back(static_cast<uint8_t>(high << 4 | v));
        high = -1;
        if (img.size() % 32 == 0) progress.mark(static_cast<long>(img.size() / 32));
        if (img.size() == image::kKeyTable) {
            size = image::get16(img.data() + image::kSizeField);
            if (size < kMinimumSize || size > image::kMaxImageSize) return false;
        }
    }
    drain_upload(serial);
    return true;
}

// Reads the keyboard's table, trying again after a failure; prints one progress line.
bool read_keyboard(Program p, bool serial, const char* what, Image& img) {
    for (int attempt = 0; attempt < kReadTries && !interrupted(); ++attempt) {
        Progress progress(what);
        if (upload_once(p, serial, img, progress)) {
            progress.end("done.\n");
            return true;
        }
        progress.end("not possible.\n");
    }
    return false;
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

// The keyboard holds `want` when what it sent back is the same from the fifth byte on (the
// magic never travels).
bool same_table(const Image& got, const Image& want) {
    return got.size() == want.size() &&
           std::equal(got.begin() + image::kMagicSize, got.end(), want.begin() + image::kMagicSize);
}

// Writes `path` and reads it back; true when the keyboard then holds `want`. `back` gets what
// was read back (empty when that failed).
bool write_and_check(Program p, const std::string& path, const Image& want, bool checksum_test,
                     bool serial, Image& back) {
    write_keyboard(p, path, checksum_test, serial);
    back.clear();
    if (!read_keyboard(p, serial, "Reading back", back)) back.clear();
    return !back.empty() && same_table(back, want);
}

}  // namespace

int safe_write(Program p, const std::string& file, const std::string& backup, bool checksum_test,
               bool serial) {
    Image wanted;
    if (!read_file(file, wanted)) {
        err(format("File '%s' not found.\n", file.c_str()));
        return 1;
    }
    Image old;
    if (!read_keyboard(p, serial, "Reading the keyboard's table", old)) {
        out("The keyboard's table could not be read: nothing written, the old table stays.\n");
        return kExitOldTable;
    }
    // A run that changes nothing leaves an existing backup alone: it may hold the table of an
    // earlier run, which the keyboard's present (equal) table would overwrite.
    const bool same = same_table(old, wanted);
    if (!same || platform::name_kind(backup) == platform::NameKind::kMissing) {
        if (const int e = platform::write_file_atomic(backup, old); e != 0) {
            err(format("Can't write the backup '%s': nothing written.\n%s: %s\n", backup.c_str(),
                       backup.c_str(), std::strerror(e)));
            return kExitOldTable;
        }
        out(format("Old table kept in '%s'.\n", backup.c_str()));
    }
    if (same) {
        out("The keyboard holds this table already: nothing written.\n");
        return 0;
    }
    Image back;
    if (write_and_check(p, file, wanted, checksum_test, serial, back)) {
        out("New table written and checked.\n");
        return 0;
    }
    if (!back.empty() && same_table(back, old)) {
        out("The new table was not taken: the keyboard holds its old table.\n");
        return kExitOldTable;
    }
    out(format("The keyboard does not hold the new table: writing the backup '%s' back.\n",
               backup.c_str()));
    if (write_and_check(p, backup, old, checksum_test, serial, back)) {
        out("Old table restored.\n");
        return kExitOldTable;
    }
    out(
        format("The keyboard's table is unknown: neither table could be checked. The old "
               "table is in '%s'.\n",
               backup.c_str()));
    return kExitStateUnknown;
}

}  // namespace tools
