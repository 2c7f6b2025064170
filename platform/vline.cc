// Encoding and decoding of virtual-line frames.
#include "platform/vline.h"

namespace platform::vline {

namespace {
// Builds frames by appending to a caller's string and takes them apart again from a byte stream
// cut at arbitrary places. The put functions all end in put_frame, whose length byte limits a
// payload to 255; only put_data has to split. Decoder::feed collects bytes and next consumes one
// whole frame at a time by advancing pos_.
void put_frame(std::string& out, uint8_t type, std::string_view payload) {
    out.push_back(static_cast<char>(type));
    out.push_back(static_cast<char>(payload.size()));
    out.append(payload);
}
}  // namespace

void put_data(std::string& out, std::string_view bytes) {
    while (!bytes.empty()) {
        // 600 bytes become frames of 255, 255 and 90; empty input makes no frame.
        const size_t n = bytes.size() < 255 ? bytes.size() : 255;
        put_frame(out, kData, bytes.substr(0, n));
        bytes.remove_prefix(n);
    }
}

void put_settings(std::string& out, const Settings& s) {
    const char p[7] = {static_cast<char>(s.rate >> 24),
                       static_cast<char>(s.rate >> 16),
                       static_cast<char>(s.rate >> 8),
                       static_cast<char>(s.rate),
                       s.parity,
                       static_cast<char>(s.data_bits),
                       static_cast<char>(s.stop_bits)};
    put_frame(out, kSettings, std::string_view(p, sizeof p));
}

void put_modem(std::string& out, uint8_t lines) {
    const char p = static_cast<char>(lines);
    put_frame(out, kModem, std::string_view(&p, 1));
}

void put_error(std::string& out, uint8_t byte, uint8_t error) {
    const char p[2] = {static_cast<char>(byte), static_cast<char>(error)};
    put_frame(out, kError, std::string_view(p, 2));
}

bool parse_settings(std::string_view p, Settings& s) {
    if (p.size() != 7) return false;
    // The inner cast stops sign extension where char is signed. 9600 travels as 00 00 25 80, and
    // 80h would otherwise turn into FFFFFF80h.
    auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(p[i])); };
    s.rate = u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3);
    s.parity = p[4];
    s.data_bits = static_cast<uint8_t>(p[5]);
    s.stop_bits = static_cast<uint8_t>(p[6]);
    return true;
}

void Decoder::feed(std::string_view bytes) {
    // Consumed bytes are dropped here and not in next, which keeps the last payload view valid
    // until the following call.
    if (pos_ > 0 && pos_ == buf_.size()) {
        buf_.clear();
        pos_ = 0;
    } else if (pos_ > 4096) {
        buf_.erase(0, pos_);
        pos_ = 0;
    }
    buf_.append(bytes);
}

bool Decoder::next(Frame& f) {
    if (buf_.size() - pos_ < 2) return false;
    const size_t n = static_cast<uint8_t>(buf_[pos_ + 1]);
    // An incomplete frame stays unconsumed, and its header is read again on the next call.
    if (buf_.size() - pos_ < 2 + n) return false;
    f.type = static_cast<uint8_t>(buf_[pos_]);
    f.payload = std::string_view(buf_).substr(pos_ + 2, n);
    pos_ += 2 + n;
    return true;
}

}  // namespace platform::vline
