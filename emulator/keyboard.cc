// The keyboard side of the transfer protocol.
#include "emulator/keyboard.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "kblink/protocol.h"

namespace emulator {
namespace {

constexpr uint8_t kNoDigit = 0x1F;  // the S key: what a garbled digit becomes

// The value of a hex character 30h-39h, 41h-46h, or -1.
int hex_value(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool parse_format(std::string_view s, platform::vline::Settings& f) {
    platform::vline::Settings r = f;
    size_t field = 0;
    while (!s.empty()) {
        const size_t comma = s.find(',');
        std::string_view part = s.substr(0, comma);
        unsigned v = 0;
        if (field == 1) {
            if (part.size() != 1 || !std::strchr("EMNOS", part[0] & ~0x20)) return false;
            r.parity = static_cast<char>(part[0] & ~0x20);
        } else if (field < 4) {
            auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
            if (ec != std::errc() || p != part.data() + part.size()) return false;
            if (field == 0) r.rate = v;
            if (field == 2) r.data_bits = static_cast<uint8_t>(v);
            if (field == 3) r.stop_bits = static_cast<uint8_t>(v);
        } else {
            return false;
        }
        ++field;
        if (comma == std::string_view::npos) break;
        s.remove_prefix(comma + 1);
    }
    if (r.rate == 0 || (r.data_bits != 7 && r.data_bits != 8) ||
        (r.stop_bits != 1 && r.stop_bits != 2))
        return false;
    f = r;
    return true;
}

Keyboard::Keyboard(const Config& c) : cfg_(c) {
    if (cfg_.capacity < 304) cfg_.capacity = 304;
    if (cfg_.capacity > 65535) cfg_.capacity = 65535;
    erase_to_default();
    changed = false;
}

bool Keyboard::accepts(const platform::vline::Settings& host) const {
    return cfg_.any_format || host == cfg_.format;
}

void Keyboard::reset_link() {
    upload_.active = false;
    state_ = State::idle;
    led_param_ = led_low_ = half_ = false;
    data_.clear();
}

// A fresh table: the smallest image (the 304-byte header: no key assigned, default sound and
// hot keys, no extension block), the rest erased.
void Keyboard::erase_to_default() {
    eeprom_.assign(cfg_.capacity, 0xFF);
    std::fill(eeprom_.begin() + 4, eeprom_.begin() + 304, 0);
    eeprom_[6] = 304 >> 8;
    eeprom_[7] = 304 & 0xFF;
    const uint8_t tail[] = {0x55, 0x02, 0xFF, 0x14, 0x00, 0x04, 0x54, 0x04, 0x04, 0x54};
    std::memcpy(&eeprom_[292], tail, sizeof tail);
    fix_header();
    changed = true;
}

// Bytes 0-1: model and capacity in 256-byte pages; bytes 2-3: the 16-bit sum of bytes 4 to
// the end, high byte first.
void Keyboard::fix_header() {
    uint16_t sum = 0;
    for (size_t i = 4; i < eeprom_.size(); ++i) sum = static_cast<uint16_t>(sum + eeprom_[i]);
    eeprom_[0] = cfg_.model;
    eeprom_[1] = static_cast<uint8_t>(eeprom_.size() >> 8);
    eeprom_[2] = static_cast<uint8_t>(sum >> 8);
    eeprom_[3] = static_cast<uint8_t>(sum);
}

bool Keyboard::load_image(std::string_view ktb) {
    if (ktb.size() < 8 || ktb.substr(0, 4) != "Halv" || ktb.size() > eeprom_.size()) return false;
    std::fill(eeprom_.begin() + 4, eeprom_.end(), 0xFF);
    std::memcpy(&eeprom_[4], ktb.data() + 4, ktb.size() - 4);
    fix_header();
    changed = true;
    return true;
}

bool Keyboard::load_eeprom(std::string_view bytes) {
    if (bytes.size() != eeprom_.size()) return false;
    std::memcpy(eeprom_.data(), bytes.data(), bytes.size());
    return true;
}

void Keyboard::emit(uint8_t b) {
    const Faults& f = cfg_.faults;
    if (f.silence_after > 0 && sent_ >= f.silence_after) return;
    ++sent_;
    const bool err = f.line_error_every > 0 && sent_ % f.line_error_every == 0;
    out_.push_back(Out{b, err});
}

void Keyboard::emit_ack(bool ok) {
    if (!ok) {
        emit(kblink::kResend);
        return;
    }
    emit(kblink::kAck);
}

uint8_t Keyboard::digit_code(uint8_t nibble) {
    ++digits_;
    const int g = cfg_.faults.garble_every;
    return g > 0 && digits_ % g == 0 ? kNoDigit : kblink::kHexMakeCodes[nibble & 0x0F];
}

// Starts an upload of EEPROM bytes from..to-1; produce() sends them after the acknowledgement.
void Keyboard::send_bytes(size_t from, size_t to) {
    upload_ = Upload{from, to, false, true};
}

size_t Keyboard::produce(size_t max) {
    size_t n = 0;
    for (; upload_.active && n < max; ++n) {
        if (upload_.next >= upload_.end) {
            emit(kblink::kUploadEnd);
            upload_.active = false;
            break;
        }
        const uint8_t v = eeprom_[upload_.next];
        emit(digit_code(upload_.low ? v & 0x0F : v >> 4));
        if (upload_.low) ++upload_.next;
        upload_.low = !upload_.low;
    }
    return n;
}

void Keyboard::commit(size_t bytes) {
    std::fill(eeprom_.begin() + 4, eeprom_.end(), 0xFF);
    if (bytes > 0) std::memcpy(&eeprom_[4], data_.data(), bytes);
    fix_header();
    changed = true;
    ++downloads_;
}

void Keyboard::receive(uint8_t b) {
    // Whatever the keyboard was still sending goes out before it answers anything new.
    produce(SIZE_MAX);
    ++received_;
    const Faults& f = cfg_.faults;
    if (f.drop_ack_every > 0 && received_ % f.drop_ack_every == 0) return;
    if (f.resend_from > 0 && received_ >= f.resend_from &&
        (f.resend_count == 0 || received_ < f.resend_from + f.resend_count)) {
        emit(kblink::kResend);
        return;
    }
    after_.clear();
    bool ok;
    if (led_param_) {
        // The parameter of an LED command: 1x carries a low half, 2x (or 3x) the high half that
        // completes a protocol byte; other values just set the LEDs.
        led_param_ = false;
        const uint8_t tag = b >> 4;
        ok = true;
        if (tag == 1) {
            led_nibble_ = b & 0x0F;
            led_low_ = true;
        } else if ((tag == 2 || tag == 3) && led_low_ && cfg_.programmable) {
            led_low_ = false;
            ok = dispatch(static_cast<uint8_t>((b & 0x0F) << 4 | led_nibble_), true);
        }
    } else if (b == kblink::kLedCommand) {
        led_param_ = true;
        ok = true;
    } else if (b == kblink::kEcho) {
        emit(kblink::kEcho);
        return;
    } else {
        ok = dispatch(b, false);
    }
    emit_ack(ok);
    for (uint8_t a : after_) emit(a);
    after_.clear();
}

// One protocol byte, plain or from the LED carrier; true when it is accepted.
bool Keyboard::dispatch(uint8_t b, bool led) {
    switch (state_) {
        case State::param:  // the parameter of a standard command (typematic, scan set)
            state_ = State::idle;
            return true;
        case State::identify:
            if (hex_value(b) < 0) return false;
            if (++ident_chars_ == 8) {
                for (int shift = 12; shift >= 0; shift -= 4)
                    after_.push_back(digit_code(static_cast<uint8_t>(cfg_.firmware >> shift)));
                after_.push_back(digit_code(cfg_.model >> 4));
                after_.push_back(digit_code(cfg_.model));
                state_ = State::open;
            }
            return true;
        case State::download: {
            const int v = hex_value(b);
            if (v >= 0) {
                if (!half_) {
                    if (data_.size() >= eeprom_.size() - 4) return false;  // no room
                    high_ = static_cast<uint8_t>(v);
                    half_ = true;
                } else {
                    data_.push_back(static_cast<uint8_t>(high_ << 4 | v));
                    half_ = false;
                }
                return true;
            }
            if (b == kblink::kEnd) {
                commit(data_.size());
                state_ = State::idle;
                return true;
            }
            if (b == kblink::kEndChecksum) {
                // The last whole byte is the transport checksum: data plus it add up to 0.
                uint8_t sum = 0;
                for (uint8_t d : data_) sum = static_cast<uint8_t>(sum + d);
                if (data_.empty() || sum != 0) return false;
                commit(data_.size() - 1);
                state_ = State::idle;
                return true;
            }
            if (b == kblink::kClose) {
                data_.clear();
                state_ = State::idle;
                return true;
            }
            return false;
        }
        case State::idle:
        case State::open:
            return command(b, led);
    }
    return false;
}

bool Keyboard::command(uint8_t b, bool led) {
    // The programming commands are taken with or without a preceding open: the editor sends
    // none inside Windows, and the tools' LED carrier starts straight with its command.
    if (cfg_.programmable) {
        switch (b) {
            case kblink::kOpen:
                state_ = State::open;
                return true;
            case kblink::kClose:
                state_ = State::idle;
                return true;
            case kblink::kLedOpen:
                if (!led) break;
                state_ = State::open;
                after_.push_back(kLedOpenReply);
                return true;
            case kblink::kDownload:
                state_ = State::download;
                data_.clear();
                half_ = false;
                return true;
            case kblink::kClear:
                erase_to_default();
                state_ = State::open;
                return true;
            case kblink::kUploadAll:
            case kblink::kUploadEeprom:
                fix_header();
                send_bytes(0, eeprom_.size());
                state_ = State::idle;
                return true;
            case kblink::kUploadTable: {
                size_t size = static_cast<size_t>(eeprom_[6] << 8 | eeprom_[7]);
                if (size < 4 || size > eeprom_.size()) size = eeprom_.size();
                send_bytes(4, size);
                state_ = State::idle;
                return true;
            }
            case kblink::kIdentify:
                state_ = State::identify;
                ident_chars_ = 0;
                return true;
            default:
                break;
        }
    }
    // The standard keyboard commands; anything else is not accepted.
    switch (b) {
        case 0xF0:  // scan code set
        case 0xF3:  // typematic rate
            state_ = State::param;
            return true;
        case 0xF2:  // identify keyboard
            after_.push_back(0xAB);
            after_.push_back(0x83);
            return true;
        case 0xFF:  // reset
            reset_link();
            after_.push_back(0xAA);
            return true;
        default:
            return b >= 0xF0;
    }
}

}  // namespace emulator
