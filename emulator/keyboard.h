// The programmable keyboard as the host sees it: an EEPROM with the keyboard's own 4-byte header,
// the keyboard side of every exchange of the transfer protocol (plain and LED carrier), the
// standard keyboard commands it also answers, and faults to inject. Transport-free: bytes go in
// with receive(), answers come out of output(); the in-process line and KBEMU move them.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vline.h"

namespace emulator {

// The byte a programmable keyboard sends after acknowledging LED open (00h on the LED
// carrier); an ordinary keyboard only acknowledges, which is how the LED build of the download
// tool tells the two apart.
inline constexpr uint8_t kLedOpenReply = 0xAF;

// Faults to inject; 0 switches each off.
struct Faults {
    int drop_ack_every = 0;    // every N-th received byte is lost: no acknowledgement, no effect
    long resend_from = 0;      // from the N-th received byte on, every byte is answered FEh
    long resend_count = 0;     // ... for this many bytes (0: for ever)
    long silence_after = 0;    // after sending N bytes the keyboard stays silent
    int garble_every = 0;      // every N-th digit it sends becomes 1Fh (the S key)
    int line_error_every = 0;  // every N-th byte it sends carries a line error
    int64_t slow_us = 0;       // each answer is delayed this long (KBEMU only)
    long hang_up_after = 0;    // the connection is closed once N bytes were received (KBEMU's
                               // socket only; the next connection is served as usual)
};

struct Config {
    platform::vline::Settings format{9600, 'O', 8, 1};  // its own serial format
    bool any_format = false;   // answer whatever the host's line settings are
    bool programmable = true;  // false: an ordinary keyboard (standard commands only)
    uint16_t firmware = 0x0220;
    uint8_t model = 0;       // fifth and sixth identification digits
    size_t capacity = 8192;  // EEPROM bytes (header included)
    Faults faults;
};

// Parses a serial format "9600,O,8,1" (fields may be left out from the right); false when bad.
bool parse_format(std::string_view s, platform::vline::Settings& f);

class Keyboard {
  public:
    struct Out {
        uint8_t byte;
        bool error;  // sent with a line error
    };
    explicit Keyboard(const Config& c);

    // One byte from the host.
    void receive(uint8_t b);
    // True when a host at these line settings reaches the keyboard.
    bool accepts(const platform::vline::Settings& host) const;
    // Answers waiting to be sent, oldest first. The digits of an upload come in only as
    // produce() makes them, so the acknowledgement that starts an upload is ready at once.
    std::deque<Out>& output() { return out_; }
    // Appends up to `max` more bytes of the upload under way to output(); returns how many
    // were made (a silenced keyboard makes them without sending them).
    size_t produce(size_t max);
    // True while an upload has bytes that produce() has not made yet.
    bool producing() const { return upload_.active; }
    // A new connection: any half-received LED command or exchange is forgotten, and so is the
    // rest of an upload.
    void reset_link();

    // Loads a .KTB image (magic "Halv" first): its bytes from offset 4 go to the EEPROM from
    // offset 4, the rest is erased. False when it is no image or too big.
    bool load_image(std::string_view ktb);
    // Replaces the whole EEPROM (a kept EEPROM file); false when the size differs.
    bool load_eeprom(std::string_view bytes);
    const std::vector<uint8_t>& eeprom() const { return eeprom_; }
    // Set whenever a download or clear changed the EEPROM; the owner clears it after saving.
    bool changed = false;

    // Counters for tests.
    long received() const { return received_; }
    long downloads() const { return downloads_; }

  private:
    enum class State { idle, open, download, identify, param };
    bool dispatch(uint8_t b, bool led);
    bool command(uint8_t b, bool led);
    void emit(uint8_t b);
    void emit_ack(bool ok);
    uint8_t digit_code(uint8_t nibble);
    void send_bytes(size_t from, size_t to);
    void commit(size_t bytes);
    void erase_to_default();
    void fix_header();

    Config cfg_;
    std::vector<uint8_t> eeprom_;
    std::vector<uint8_t> data_;  // bytes of the download in progress
    bool half_ = false;          // a high half is waiting for its low half
    uint8_t high_ = 0;
    State state_ = State::idle;
    int ident_chars_ = 0;
    bool led_param_ = false;  // EDh received: the next byte is its parameter
    bool led_low_ = false;    // a low half arrived on the LED carrier
    uint8_t led_nibble_ = 0;
    std::vector<uint8_t> after_;  // bytes that follow the acknowledgement
    struct Upload {
        size_t next = 0, end = 0;  // EEPROM bytes still to send
        bool low = false;          // the low half of `next` comes next
        bool active = false;       // digits or the end byte remain
    } upload_;
    std::deque<Out> out_;
    long received_ = 0, sent_ = 0, digits_ = 0, downloads_ = 0;
};

}  // namespace emulator
