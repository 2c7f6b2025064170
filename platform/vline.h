// The virtual line: the framed protocol that carries a serial line (or the keyboard cable) over
// a Unix stream socket, so that the far side sees line settings and modem lines and can report
// line errors. Both ends (the programs' channel and the emulated keyboard) use this header.
//
// Every frame is: type (1 byte), payload length n (1 byte, 0-255), n payload bytes.
//
//   type 'D' (44h)  either direction   data bytes, in order (n >= 1)
//   type 'S' (53h)  host -> keyboard   line settings, n = 7: rate in bits per second as a 32-bit
//                                      big-endian number, parity letter (E M N O S), data bits
//                                      (7, 8), stop bits (1, 2). Sent whenever the host programs
//                                      the line. A connection that never sends one is a keyboard
//                                      cable: there is no serial format to match.
//   type 'M' (4Dh)  either direction   modem lines, n = 1. Host -> keyboard: bit 0 DTR, bit 1
//                                      RTS, sent whenever they change. Keyboard -> host: bit 0
//                                      CTS, bit 1 DSR.
//   type 'E' (45h)  keyboard -> host   one byte received with a line error, n = 2: the byte and
//                                      the error (bit 0 parity, bit 1 framing).
//
// Unknown frame types are skipped by their length, so either side may add types later.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::vline {

inline constexpr uint8_t kData = 'D';
inline constexpr uint8_t kSettings = 'S';
inline constexpr uint8_t kModem = 'M';
inline constexpr uint8_t kError = 'E';

inline constexpr uint8_t kDtr = 0x01;
inline constexpr uint8_t kRts = 0x02;
inline constexpr uint8_t kCts = 0x01;
inline constexpr uint8_t kDsr = 0x02;

inline constexpr uint8_t kParityError = 0x01;
inline constexpr uint8_t kFramingError = 0x02;

// A serial format as the host programs it.
struct Settings {
    uint32_t rate = 9600;
    char parity = 'O';
    uint8_t data_bits = 8;
    uint8_t stop_bits = 1;
    bool operator==(const Settings&) const = default;
};

// One decoded frame; `payload` points into the decoder's buffer and is valid until the next
// call of Decoder::next or Decoder::feed.
struct Frame {
    uint8_t type = 0;
    std::string_view payload;
};

// Appends frames to `out`. Data longer than 255 bytes becomes several frames.
void put_data(std::string& out, std::string_view bytes);
void put_settings(std::string& out, const Settings& s);
void put_modem(std::string& out, uint8_t lines);
void put_error(std::string& out, uint8_t byte, uint8_t error);

// Reads the settings of an 'S' payload; false when the payload is malformed.
bool parse_settings(std::string_view payload, Settings& s);

// Splits a byte stream into frames. Feed what the socket delivered, then take frames with
// `next` until it returns false.
class Decoder {
  public:
    void feed(std::string_view bytes);
    bool next(Frame& f);
    // Bytes of an incomplete frame still waiting for the rest.
    size_t buffered() const { return buf_.size() - pos_; }

  private:
    std::string buf_;
    size_t pos_ = 0;
};

}  // namespace platform::vline
