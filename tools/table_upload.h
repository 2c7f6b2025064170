// How the upload tools and the safe write take in what the keyboard sends: digits paired into
// bytes, the end known from the image's size field or the EEPROM's capacity (then a short wait
// for trailing codes), bytes that arrived damaged, and the check by a second read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tools {

// What an upload brings.
enum class Expect : uint8_t {
    table,   // upload table: bytes 4 on of the image, ended by its size field (offsets 6-7)
    eeprom,  // upload EEPROM: the whole EEPROM, ended by the capacity in its header (byte 1,
             // pages of 256 bytes; 0 states none)
};

// The next code of an upload: its digit value 0-15, or one of these.
inline constexpr int kNoDigit = -1;  // a code that is no hex digit: the upload ends
inline constexpr int kSilent = -2;   // nothing within the wait
// The wait for codes after the last byte the header announced.
inline constexpr int64_t kTrailingWaitUs = 30'000;
// Reads the next code; `trailing` asks for the wait of kTrailingWaitUs instead of the
// one-second character time-out.
using NextCode = std::function<int(bool trailing)>;

enum class UploadEnd : uint8_t {
    complete,     // as long as its header says, whole bytes, nothing after it
    not_taken,    // the keyboard did not take the command (set by the caller)
    silence,      // a second without a digit before the end
    no_digit,     // a code that is no hex digit before the end
    half_byte,    // the last digit had no partner
    overlong,     // digits went on after the end the header announced
    bad_size,     // a size field or capacity that no image or EEPROM has
    damaged,      // a byte arrived with a line error
    unconfirmed,  // complete reads that did not agree
};

struct Upload {
    std::vector<uint8_t> bytes;  // table: the image with the magic in front; eeprom: the dump
    long digits = 0;             // digits received
    long expected = -1;          // bytes of the image or EEPROM by its header (-1 unknown)
    UploadEnd end = UploadEnd::silence;
    bool complete() const { return end == UploadEnd::complete; }
};

// The upload of a command the keyboard did not take.
inline Upload not_taken() {
    Upload u;
    u.end = UploadEnd::not_taken;
    return u;
}

// Receives one upload once its command was taken. `mark` is called after every digit with the
// digits received so far.
Upload receive_upload(Expect what, const NextCode& next, const std::function<void(long)>& mark);

// Runs `read` (one whole exchange) until it gives a trusted upload: with `confirm`, one that
// equals `known` or an earlier complete read byte for byte, at most three reads; without, the
// first complete one. A read the keyboard did not take is not tried again.
Upload read_trusted(const std::function<Upload()>& read, bool confirm,
                    const std::vector<uint8_t>* known = nullptr);

// Why an upload is not used, for the error output ("" when it is complete).
std::string upload_reason(const Upload& u);

}  // namespace tools
