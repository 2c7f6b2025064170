// Packing the key table and its settings into bytes and back.
//
// Layout: the fixed settings, the four block strings (length byte, bytes), then one part per
// key in key order: a kind byte, and for a short key its one code, for a chain its record count
// (2 bytes) and each record as mask, value, attributes, content length (kNoContent for a record
// without content) and the content bytes. Against the image this saves the 284-byte pointer
// table and the block headers and spends at most one byte more per key, so a state is always
// smaller than the image of the same table.
#include "core/table_state.h"

#include <string_view>

#include "core/key_table.h"
#include "core/settings.h"

namespace core {

namespace {

enum KeyKind : uint8_t { kUnassigned = 0, kShort = 1, kChain = 2 };
constexpr uint8_t kNoContent = 0xFF;  // above every content length (at most 240)

class Writer {
  public:
    explicit Writer(TableState& out) : out_(out) {}
    void byte(uint8_t b) { out_.push_back(b); }
    void word(uint16_t w) {
        byte(static_cast<uint8_t>(w >> 8));
        byte(static_cast<uint8_t>(w));
    }
    void bytes(std::span<const uint8_t> s) { out_.insert(out_.end(), s.begin(), s.end()); }
    void text(std::string_view s) {
        byte(static_cast<uint8_t>(s.size()));
        for (char c : s) byte(static_cast<uint8_t>(c));
    }

  private:
    TableState& out_;
};

// Reads a state; every read past its end fails the reader for good.
class Reader {
  public:
    explicit Reader(std::span<const uint8_t> in) : in_(in) {}
    bool ok() const { return ok_; }
    bool at_end() const { return pos_ == in_.size(); }
    size_t pos() const { return pos_; }
    uint8_t byte() {
        if (pos_ >= in_.size()) {
            ok_ = false;
            return 0;
        }
        return in_[pos_++];
    }
    uint16_t word() {
        const uint8_t high = byte();
        return static_cast<uint16_t>(high << 8 | byte());
    }
    std::span<const uint8_t> bytes(size_t n) {
        if (n > in_.size() - pos_) {
            ok_ = false;
            pos_ = in_.size();
            return {};
        }
        const std::span<const uint8_t> s = in_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    std::string_view text() {
        const std::span<const uint8_t> s = bytes(byte());
        return {reinterpret_cast<const char*>(s.data()), s.size()};
    }

  private:
    std::span<const uint8_t> in_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// The settings a state holds, read before anything is changed.
struct Settings {
    uint8_t language, shift_lock;
    std::array<uint8_t, 2> interface;
    std::array<uint8_t, 4> sound;
    std::array<uint8_t, 6> hotkey;
    uint16_t matrix_size, device_mode, slow_output;
    uint8_t repeat;
    std::string_view int_init, ext_init, bad_read, ascii_conversion;
};

template <size_t N>
void read_array(Reader& in, std::array<uint8_t, N>& a) {
    for (uint8_t& b : a) b = in.byte();
}

Settings read_settings(Reader& in) {
    Settings s{};
    s.language = in.byte();
    s.shift_lock = in.byte();
    read_array(in, s.interface);
    read_array(in, s.sound);
    read_array(in, s.hotkey);
    s.matrix_size = in.word();
    s.device_mode = in.word();
    s.slow_output = in.word();
    s.repeat = in.byte();
    s.int_init = in.text();
    s.ext_init = in.text();
    s.bad_read = in.text();
    s.ascii_conversion = in.text();
    return s;
}

bool is_short(const Chain& chain) {
    const LevelRecord* r = chain.get();
    return r && !r->next && r->mask == 0 && r->value == 0 && r->content &&
           r->attributes == image::kShortEntryAttributes &&
           image::short_entry_for(content_of(*r)) != 0;
}

void write_key(Writer& out, const Chain& chain) {
    if (!chain) return out.byte(kUnassigned);
    if (is_short(chain)) {
        out.byte(kShort);
        return out.byte(static_cast<uint8_t>(image::short_entry_for(content_of(*chain))));
    }
    out.byte(kChain);
    out.word(static_cast<uint16_t>(count_levels(chain)));
    for (const LevelRecord* r = chain.get(); r; r = r->next.get()) {
        out.byte(r->mask);
        out.byte(r->value);
        out.byte(r->attributes);
        const std::span<const uint8_t> content = content_of(*r);
        out.byte(r->content ? static_cast<uint8_t>(content.size()) : kNoContent);
        out.bytes(content);
    }
}

// Reads one key's part into `chain`; false when the part is malformed or memory ran out.
bool read_key(Reader& in, Chain& chain) {
    switch (in.byte()) {
        case kUnassigned:
            return in.ok();
        case kShort: {
            const uint8_t code = in.byte();
            if (code == 0) return false;
            const uint8_t extended[] = {image::kExtendedPrefix, static_cast<uint8_t>(code & 0x7F)};
            const std::span<const uint8_t> content = code < 0x80
                                                         ? std::span<const uint8_t>(&code, 1)
                                                         : std::span<const uint8_t>(extended);
            chain = make_record(0, 0, image::kShortEntryAttributes, content);
            return in.ok() && chain != nullptr;
        }
        case kChain: {
            LevelRecord* last = nullptr;
            for (int n = in.word(); n > 0 && in.ok(); --n) {
                const uint8_t mask = in.byte(), value = in.byte(), attributes = in.byte();
                const uint8_t length = in.byte();
                const std::span<const uint8_t> content =
                    in.bytes(length == kNoContent ? 0 : length);
                Chain r = make_record(mask, value, attributes, content);
                if (!r) return false;
                if (length == kNoContent) r->content.reset();
                last = chain_insert(chain, std::move(r), last);
            }
            return in.ok();
        }
        default:
            return false;
    }
}

// Skips one key's part; false when it is malformed.
bool skip_key(Reader& in) {
    switch (in.byte()) {
        case kUnassigned:
            return in.ok();
        case kShort:
            in.byte();
            return in.ok();
        case kChain:
            for (int n = in.word(); n > 0 && in.ok(); --n) {
                in.bytes(3);
                const uint8_t length = in.byte();
                in.bytes(length == kNoContent ? 0 : length);
            }
            return in.ok();
        default:
            return false;
    }
}

}  // namespace

TableState save_table_state() {
    TableState state;
    Writer out(state);
    out.byte(language);
    out.byte(shift_lock);
    out.bytes(interface);
    out.bytes(sound_parameter);
    out.bytes(hotkey);
    out.word(matrix_size);
    out.word(default_device_mode);
    out.word(slow_output_speed);
    out.byte(default_repeat);
    out.text(c_string(barcode_params_string));
    out.text(c_string(barcode_init_string));
    out.text(c_string(msr_bad_read_string));
    out.text(c_string(ascii_conversion_string));
    for (const Chain& chain : key_assignments) write_key(out, chain);
    state.shrink_to_fit();
    return state;
}

bool restore_table_state(std::span<const uint8_t> state) {
    Reader in(state);
    const Settings s = read_settings(in);
    KeyTable table;
    for (Chain& chain : table) {
        if (!read_key(in, chain)) return false;
    }
    if (!in.ok() || !in.at_end()) return false;

    for (int k = 0; k < image::kKeyCount; ++k) key_assignments[k] = std::move(table[k]);
    language = s.language;
    shift_lock = s.shift_lock;
    interface = s.interface;
    sound_parameter = s.sound;
    hotkey = s.hotkey;
    matrix_size = s.matrix_size;
    default_device_mode = s.device_mode;
    slow_output_speed = s.slow_output;
    default_repeat = s.repeat;
    set_c_string(barcode_params_string, s.int_init);
    set_c_string(barcode_init_string, s.ext_init);
    set_c_string(msr_bad_read_string, s.bad_read);
    set_c_string(ascii_conversion_string, s.ascii_conversion);
    return true;
}

std::array<std::span<const uint8_t>, image::kKeyCount> key_parts(std::span<const uint8_t> state) {
    std::array<std::span<const uint8_t>, image::kKeyCount> parts{};
    Reader in(state);
    read_settings(in);
    for (auto& part : parts) {
        const size_t start = in.pos();
        if (!skip_key(in)) return {};
        part = state.subspan(start, in.pos() - start);
    }
    return parts;
}

}  // namespace core
