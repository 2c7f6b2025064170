// Lays out key-table images: header, level records key by key, then the extension blocks.
#include "core/image_writer.h"

#include "core/settings.h"

namespace core {

namespace {

// An output position over a buffer that ignores bytes beyond its end.
class Output {
  public:
    explicit Output(std::span<uint8_t> buf) : buf_(buf) {}
    int pos() const { return pos_; }
    // The position advances even when the byte is dropped, so a run over an empty buffer still
    // counts the full image length; ktb_table_size relies on this.
    void byte(uint8_t b) {
        if (static_cast<size_t>(pos_) < buf_.size()) buf_[pos_] = b;
        ++pos_;
    }
    void word(uint16_t w) {
        byte(static_cast<uint8_t>(w >> 8));
        byte(static_cast<uint8_t>(w));
    }
    void bytes(std::span<const uint8_t> s) {
        for (uint8_t b : s) byte(b);
    }
    void bytes(std::string_view s) {
        for (char c : s) byte(static_cast<uint8_t>(c));
    }
    // Overwrites a byte at a given offset without moving the output position, for fields whose
    // value is known only later.
    void put_at(int at, uint8_t b) {
        if (at >= 0 && static_cast<size_t>(at) < buf_.size()) buf_[at] = b;
    }
    void word_at(int at, uint16_t w) {
        put_at(at, static_cast<uint8_t>(w >> 8));
        put_at(at + 1, static_cast<uint8_t>(w));
    }

  private:
    std::span<uint8_t> buf_;
    int pos_ = 0;
};

// The short entry of a key, or 0 when it needs level records.
uint16_t short_entry(const Chain& chain) {
    const LevelRecord* r = chain.get();
    // The reader rebuilds a short entry as one record with mask 0, value 0 and
    // kShortEntryAttributes, so a chain that differs in any of these would lose data in short
    // form.
    if (!r || r->next || r->mask != 0 || r->value != 0 ||
        r->attributes != image::kShortEntryAttributes)
        return 0;
    return image::short_entry_for(content_of(*r));
}

void write_records(Output& out, const Chain& chain) {
    for (const LevelRecord* r = chain.get(); r; r = r->next.get()) {
        const std::span<const uint8_t> content = content_of(*r);
        const int start = out.pos();
        // Placeholder for the next offset. It is patched once the record is complete, because only
        // then is the start of the following record known: a record at 400 with two content bytes
        // takes 8 bytes, so its next becomes 408. The last record keeps 0, which ends the chain.
        out.word(0);
        out.byte(r->value);
        out.byte(r->mask);
        out.byte(r->attributes);
        out.bytes(content);
        out.byte(0);
        if (r->next) out.word_at(start + image::kRecordNext, static_cast<uint16_t>(out.pos()));
    }
}

// Opens the next block: links the previous one to it and writes next, type and length byte.
void begin_block(Output& out, int& previous, uint8_t type, uint8_t length) {
    // The first block has no predecessor to patch; the header word at kBlockChain leads to it
    // instead.
    if (previous >= 0) out.word_at(previous + image::kBlockNext, static_cast<uint16_t>(out.pos()));
    previous = out.pos();
    out.word(image::kChainEnd);
    out.byte(type);
    out.byte(length);
}

}  // namespace

ImageSettings current_image_settings() {
    ImageSettings s;
    // Packs three settings into one byte, the inverse of read_settings: language 3, shift lock on
    // and interface 2 give 0x3A.
    s.config = static_cast<uint8_t>((shift_lock ? image::kConfigShiftLock : 0) |
                                    (interface[0] & image::kConfigInterfaceMask) |
                                    (language << image::kConfigLanguageShift));
    s.serial_format = interface[1];
    s.sound = sound_parameter;
    s.hotkey = hotkey;
    // Only the low byte is stored; on loading, the high byte of matrix_size is kept as it was.
    s.model = static_cast<uint8_t>(matrix_size);
    s.device_mode = default_device_mode;
    s.slow_output = static_cast<uint8_t>(slow_output_speed);
    s.typematic = default_repeat;
    s.int_init = c_string(barcode_params_string);
    s.ext_init = c_string(barcode_init_string);
    s.bad_read = c_string(msr_bad_read_string);
    s.ascii_conversion = c_string(ascii_conversion_string);
    return s;
}

int layout_image(const KeyTable& table, const ImageSettings& s, std::span<uint8_t> buf) {
    Output out(buf);
    out.bytes(image::kMagic);
    out.bytes(std::array<uint8_t, 4>{0, 0, 0x01, 0x30});
    while (out.pos() < image::kHeaderSize) out.byte(0);

    for (int k = 0; k < image::kKeyCount; ++k) {
        const Chain& chain = table[k];
        uint16_t entry = image::kEntryUnassigned;
        if (chain) {
            entry = short_entry(chain);
            if (!entry) {
                // The offset must be taken before write_records moves the position past the chain.
                entry = static_cast<uint16_t>(out.pos());
                write_records(out, chain);
            }
        }
        out.word_at(image::kKeyTable + 2 * k, entry);
    }

    out.put_at(image::kConfig, s.config);
    out.put_at(image::kSerialFormat, s.serial_format);
    for (int i = 0; i < 4; ++i) out.put_at(image::kSound + i, s.sound[i]);
    for (int i = 0; i < 6; ++i) out.put_at(image::kHotkeys + i, s.hotkey[i]);
    // The records are all written by now, so the position is where the first block starts. The
    // model block is written in either form, so this offset always leads to a block.
    out.word_at(image::kBlockChain, static_cast<uint16_t>(out.pos()));

    int previous = -1;
    if (s.short_model_block) {
        // The length byte is one less than the number of data bytes. The reader takes the long
        // form only when it is 3, and otherwise reads a single device mode byte.
        begin_block(out, previous, image::kBlockModel, 1);
        out.byte(s.model);
        out.byte(static_cast<uint8_t>(s.device_mode));
    } else {
        begin_block(out, previous, image::kBlockModel, 3);
        out.byte(s.model);
        // Low byte first, unlike the offsets, which word() writes high byte first.
        out.byte(static_cast<uint8_t>(s.device_mode));
        out.byte(static_cast<uint8_t>(s.device_mode >> 8));
        out.byte(s.slow_output);
    }
    // A default rate needs no block, since the reader falls back to the same constant when none is
    // found.
    if (s.typematic != image::kDefaultTypematic) {
        begin_block(out, previous, image::kBlockTypematic, 0);
        out.byte(s.typematic);
    }
    // String blocks carry their zero byte; the length byte is the string length.
    const std::pair<uint8_t, std::string_view> strings[] = {
        {image::kBlockBarcodeParams, s.int_init},
        {image::kBlockBarcodeInit, s.ext_init},
        {image::kBlockBadRead, s.bad_read},
    };
    for (auto [type, text] : strings) {
        // A missing block reads back as an empty string.
        if (text.empty()) continue;
        begin_block(out, previous, type, static_cast<uint8_t>(text.size()));
        out.bytes(text);
        out.byte(0);
    }
    // The convert table goes without its zero byte: length byte = length - 1.
    if (!s.ascii_conversion.empty()) {
        // The reader copies length byte + 1 bytes, so a table of 3 bytes is stored with length 2
        // and comes back whole.
        begin_block(out, previous, image::kBlockAsciiConversion,
                    static_cast<uint8_t>(s.ascii_conversion.size() - 1));
        out.bytes(s.ascii_conversion);
    }

    out.word_at(image::kSizeField, static_cast<uint16_t>(out.pos()));
    return out.pos();
}

int build_image(std::span<uint8_t> out) {
    return layout_image(key_assignments, current_image_settings(), out);
}

// Runs the whole layout without a buffer, so the size reflects the current keys and settings and
// must be asked for again after either changes.
int ktb_table_size() {
    return build_image({});
}

SizeStatus ktb_size_status(int size, int capacity, bool warn) {
    // A size equal to the capacity still fits. This test comes first, so TooLarge is reported even
    // when warn is off.
    if (size > capacity) return SizeStatus::TooLarge;
    if (warn && size > capacity - image::kLowSpaceMargin) return SizeStatus::LowSpace;
    return SizeStatus::Fits;
}

}  // namespace core
