// Receiving an upload and trusting it only when it is complete, undamaged and, where asked,
// confirmed by a second read.
#include "tools/table_upload.h"

#include "core/image_layout.h"
#include "kblink/serial.h"
#include "tools/tool_io.h"

namespace tools {

namespace {

constexpr size_t kLimit = image::kMaxImageSize;  // the largest image and the largest EEPROM
constexpr int kTrustReads = 3;

// The size the header announces once enough of it arrived: -1 not yet known or not stated,
// -2 a size no image or EEPROM has.
long announced(Expect what, const std::vector<uint8_t>& b) {
    if (what == Expect::table) {
        if (b.size() < image::kSizeField + 2) return -1;
        const long size = image::get16(b.data() + image::kSizeField);
        return size < image::kSizeField + 2 || size > static_cast<long>(kLimit) ? -2 : size;
    }
    if (b.size() < 2) return -1;
    if (b[1] == 0) return -1;  // no capacity stated: the dump ends with the silence
    const long size = long{b[1]} * 256;
    return size > static_cast<long>(kLimit) ? -2 : size;
}

}  // namespace

Upload receive_upload(Expect what, const NextCode& next, const std::function<void(long)>& mark) {
    Upload u;
    const long damaged_before = kblink::serial_damaged();
    if (what == Expect::table) u.bytes.assign(image::kMagic.begin(), image::kMagic.end());
    int high = -1;
    bool bad_size = false;
    for (;;) {
        const long size = static_cast<long>(u.bytes.size());
        if (u.expected >= 0 && size == u.expected && high < 0) {
            // What the header announced is here: only trailing codes may follow.
            u.end = UploadEnd::complete;
            // Digits that go on are taken up to the largest table, so a line that sends
            // without end cannot keep the tool.
            for (long extra = 0; extra < 2 * static_cast<long>(kLimit) - 2 * size &&
                                 next(extra > 0 ? false : true) >= 0;
                 ++extra) {
                u.end = UploadEnd::overlong;
                ++u.digits;
            }
            break;
        }
        if (size >= static_cast<long>(kLimit)) {
            // A dump that states no capacity ends with the buffer; nothing else is this long.
            u.end = what == Expect::eeprom && u.expected < 0 && !bad_size ? UploadEnd::complete
                                                                          : UploadEnd::bad_size;
            break;
        }
        const int v = next(false);
        if (v < 0) {
            // The silence ends an upload whose size is not known (or a dump without capacity).
            if (bad_size) {
                u.end = UploadEnd::bad_size;
            } else if (high >= 0) {
                u.end = UploadEnd::half_byte;
            } else if (v == kNoDigit) {
                u.end = UploadEnd::no_digit;
            } else {
                u.end = what == Expect::eeprom && u.expected < 0 && size >= 4 ? UploadEnd::complete
                                                                              : UploadEnd::silence;
            }
            break;
        }
        ++u.digits;
        if (high < 0) {
            high = v;
        } else {
            u.bytes.push_back(static_cast<uint8_t>(high << 4 | v));
            high = -1;
            if (u.expected == -1 && !bad_size) {
                const long a = announced(what, u.bytes);
                if (a == -2) bad_size = true;
                if (a >= 0) u.expected = a;
                // A header that announces less than has arrived already is no header.
                if (a >= 0 && a < static_cast<long>(u.bytes.size())) bad_size = true;
            }
        }
        if (mark) mark(u.digits);
    }
    if (u.end == UploadEnd::complete && kblink::serial_damaged() != damaged_before)
        u.end = UploadEnd::damaged;
    return u;
}

Upload read_trusted(const std::function<Upload()>& read, bool confirm,
                    const std::vector<uint8_t>* known) {
    std::vector<std::vector<uint8_t>> complete;
    Upload last;
    for (int i = 0; i < (confirm ? kTrustReads : 1) && !interrupted(); ++i) {
        last = read();
        if (last.end == UploadEnd::not_taken) return last;
        if (!last.complete()) continue;
        if (!confirm || (known && last.bytes == *known)) return last;
        for (const auto& earlier : complete)
            if (earlier == last.bytes) return last;
        complete.push_back(last.bytes);
    }
    if (last.complete()) last.end = UploadEnd::unconfirmed;
    return last;
}

std::string upload_reason(const Upload& u) {
    switch (u.end) {
        case UploadEnd::complete:
        case UploadEnd::not_taken:
            return "";
        case UploadEnd::silence:
            return "the keyboard stopped before the end of the table";
        case UploadEnd::no_digit:
            return "a code that is no hex digit arrived before the end of the table";
        case UploadEnd::half_byte:
            return "the last digit had no partner";
        case UploadEnd::overlong:
            return "more digits arrived than its header announces";
        case UploadEnd::bad_size:
            return "its header announces a size no table has";
        case UploadEnd::damaged:
            return "bytes arrived damaged (a parity or framing error)";
        case UploadEnd::unconfirmed:
            return "reads of it did not agree";
    }
    return "";
}

}  // namespace tools
