// Reads key-table images: keys from the pointer table and record chains, settings from the
// header and the extension blocks. Chains that leave the image or come back to an offset
// already visited end there.
#include "core/image_reader.h"

#include <algorithm>
#include <bitset>
#include <vector>

#include "core/image_layout.h"
#include "core/key_table.h"
#include "core/models.h"
#include "core/settings.h"

namespace core {

namespace {

// The image bytes; reads beyond the count give 0.
class Bytes {
  public:
    explicit Bytes(std::span<const uint8_t> d) : d_(d) {}
    int size() const { return static_cast<int>(d_.size()); }
    uint8_t at(int i) const { return i >= 0 && i < size() ? d_[i] : 0; }
    uint16_t word(int i) const { return static_cast<uint16_t>(at(i) << 8 | at(i + 1)); }

  private:
    std::span<const uint8_t> d_;
};

// Reads the records of key k from `offset` on into its chain, which is empty. `seen` stamps
// each offset with the key that visited it, so a chain that returns to one of its offsets ends
// there. The result is what chain_find and chain_enqueue would make of the records one by one (the
// first of each (mask, value) stays, the chain in descending order), in n log n time even for the
// longest chains an image can hold.
void read_chain(const Bytes& img, int k, int offset, std::vector<uint8_t>& seen, int& lowest,
                std::vector<Chain>& records) {
    const uint8_t stamp = static_cast<uint8_t>(k + 1);
    records.clear();
    while (offset != 0) {
        if (offset >= img.size() || seen[offset] == stamp) break;
        seen[offset] = stamp;
        lowest = std::min(lowest, offset);
        const int next = img.word(offset + image::kRecordNext);
        const uint8_t value = img.at(offset + image::kRecordValue);
        const uint8_t mask = img.at(offset + image::kRecordMask);
        const uint8_t attributes = img.at(offset + image::kRecordAttributes);
        uint8_t content[image::kMaxContent];
        int n = 0;
        while (n < image::kMaxContent) {
            const uint8_t b = img.at(offset + image::kRecordContent + n);
            if (b == 0) break;
            content[n++] = b;
        }
        if (Chain r = make_record(mask, value, attributes, std::span(content, n))) {
            records.push_back(std::move(r));
        }
        offset = next;
    }
    auto level = [](const Chain& r) { return r->mask << 8 | r->value; };
    std::stable_sort(records.begin(), records.end(),
                     [&](const Chain& a, const Chain& b) { return level(a) > level(b); });
    Chain& chain = key_assignments[k];
    for (size_t i = records.size(); i-- > 0;) {
        if (i > 0 && level(records[i - 1]) == level(records[i])) continue;  // a later duplicate
        chain_add_head(chain, std::move(records[i]));
    }
    records.clear();
}

// Copies a string block into a zero-terminated destination: at most length byte + 1 bytes,
// stopping after a zero byte, cut to fit.
template <size_t N>
void read_string(const Bytes& img, int block, std::array<uint8_t, N>& dest) {
    dest.fill(0);
    if (block < 0) return;
    const int n = std::min<int>(img.at(block + image::kBlockLength) + 1, N - 1);
    for (int i = 0; i < n; ++i) {
        dest[i] = img.at(block + image::kBlockData + i);
        if (dest[i] == 0) break;
    }
}

void read_settings(std::span<const uint8_t> data, int flags, int lowest) {
    const Bytes img(data);
    const uint8_t config = img.at(image::kConfig);
    interface[0] = config & image::kConfigInterfaceMask;
    interface[1] = img.at(image::kSerialFormat);
    if (flags & kReadLanguage) {
        const int lang = config >> image::kConfigLanguageShift;
        if (lang < image::kLanguageCount) language = static_cast<uint8_t>(lang);
        shift_lock = (config & image::kConfigShiftLock) ? 1 : 0;
    }
    for (int i = 0; i < 4; ++i) sound_parameter[i] = img.at(image::kSound + i);
    for (int i = 0; i < 6; ++i) hotkey[i] = img.at(image::kHotkeys + i);
    if (!expert_mode && (shift_lock != 0) != image::usual_shift_lock(language)) expert_mode = 1;

    const int model_block = find_block(data, image::kBlockModel, lowest);
    if (model_block >= 0) {
        const uint8_t model = img.at(model_block + image::kBlockData);
        if ((flags & kReadModel) && model < kModelCount) {
            matrix_size = static_cast<uint16_t>((matrix_size & 0xFF00) | model);
        }
        const int d = model_block + image::kBlockData + 1;
        if (img.at(model_block + image::kBlockLength) == 3) {
            default_device_mode = static_cast<uint16_t>(img.at(d) | img.at(d + 1) << 8);
            slow_output_speed = img.at(d + 2);
        } else {
            default_device_mode = img.at(d);
            slow_output_speed = 0;
        }
    } else {
        default_device_mode = image::kDefaultDeviceMode;
        slow_output_speed = 0;
    }

    const int typematic = find_block(data, image::kBlockTypematic, lowest);
    default_repeat =
        typematic >= 0 ? img.at(typematic + image::kBlockData) : image::kDefaultTypematic;

    read_string(img, find_block(data, image::kBlockBarcodeParams, lowest), barcode_params_string);
    read_string(img, find_block(data, image::kBlockBarcodeInit, lowest), barcode_init_string);
    read_string(img, find_block(data, image::kBlockBadRead, lowest), msr_bad_read_string);
    read_string(img, find_block(data, image::kBlockAsciiConversion, lowest),
                ascii_conversion_string);
}

}  // namespace

int find_block(std::span<const uint8_t> data, uint8_t type, int lowest_record) {
    if (lowest_record <= image::kBlockChain) return -1;
    const Bytes img(data);
    std::bitset<0x10000> visited;
    int pos = image::kBlockChain;
    while (pos < img.size()) {
        const int offset = img.word(pos);
        if (offset <= image::kBlockChain || visited[offset]) return -1;
        visited[offset] = true;
        if (img.at(offset + image::kBlockType) == type) return offset;
        pos = offset;
    }
    return -1;
}

int load_table_from_image(const uint8_t* data, int count, int flags) {
    const std::span<const uint8_t> bytes(data, data && count > 0 ? count : 0);
    const Bytes img(bytes);
    int result = 0;
    int lowest = image::kHeaderSize;
    if (!(flags & kReadMerge)) clear_table();

    if (flags & kReadKeys) {
        std::vector<uint8_t> seen(std::min(img.size(), 0x10000));
        std::vector<Chain> records;
        for (int k = 0; k < image::kKeyCount; ++k) {
            if ((flags & kReadMerge) && key_assignments[k]) continue;
            const int e = image::kKeyTable + 2 * k;
            if (e >= img.size()) break;
            const uint16_t entry = img.word(e);
            if (entry == image::kEntryUnassigned) {
                key_assignments[k].reset();
            } else if (entry < image::kFirstRecordOffset) {
                uint8_t content[2] = {image::kExtendedPrefix, static_cast<uint8_t>(entry & 0x7F)};
                const auto code = entry < 0x80 ? std::span<const uint8_t>(content + 1, 1)
                                               : std::span<const uint8_t>(content, 2);
                if (entry < 0x80) content[1] = static_cast<uint8_t>(entry);
                Chain& chain = key_assignments[k];
                if (!chain_find(chain, 0, 0)) {
                    chain_enqueue(chain, make_record(0, 0, image::kShortEntryAttributes, code));
                }
                result = 1;
            } else {
                read_chain(img, k, entry, seen, lowest, records);
            }
        }
    }

    if (flags & kReadSettings) {
        read_settings(bytes, flags, lowest);
        result = 1;
    }
    return result;
}

}  // namespace core
