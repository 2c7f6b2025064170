// The compiler's image layout: blocks right after the header, then each key's records in chain
// order, with short pointer entries for simple standard keys.
#include "compiler/image_writer.h"

#include <iterator>

#include "core/image_layout.h"
#include "platform/files.h"

namespace ktbc {
namespace {

constexpr int kCapacityReserve = 11;  // a record needs its content + 11 bytes within capacity

}  // namespace

bool short_entry(const LevelRecord& r, uint16_t& entry) {
    // A short entry has no room for level or attributes, so only a record with the standard ones
    // can use it. On a false return entry is left untouched.
    if (r.mask != 0 || r.value != 0 || r.attributes != image::kShortEntryAttributes) return false;
    const std::vector<uint8_t>& k = r.content;
    const uint8_t e0 = image::kExtendedPrefix;
    if (k.empty()) {
        entry = image::kEntryUnassigned;
        return true;
    }
    // Contents 1E and 1E 9E both give the entry 001E.
    if (k[0] < 0x80 && (k.size() == 1 || (k.size() == 2 && k[1] == (k[0] | 0x80)))) {
        entry = k[0];
        return true;
    }
    // E0 48 and E0 48 E0 C8 both give 00C8: the set high bit stands for the prefix, which is why
    // the code itself must be below 80h.
    if (k[0] == e0 && k.size() >= 2 && k[1] < 0x80 &&
        (k.size() == 2 || (k.size() == 4 && k[2] == e0 && k[3] == (k[1] | 0x80)))) {
        entry = k[1] | 0x80;
        return true;
    }
    return false;
}

bool layout_image(const ImageState& s, std::vector<uint8_t>& out) {
    // Zero-filled at full size and cut to pos at the end; keys without records keep these zeros as
    // their entry.
    out.assign(image::kMaxImageSize, 0);
    std::copy(s.header.begin(), s.header.end(), out.begin());
    uint8_t* img = out.data();
    image::put16(img + image::kBlockChain, image::kChainEnd);
    int pos = image::kHeaderSize;
    // Starts at the chain head in the header, so the first block is linked like the later ones.
    // Linking writes at the very start of the previous block, so the block's next field must sit
    // at offset 0.
    int previous = image::kBlockChain;

    for (int type = 1; type <= kBlockCount; ++type) {
        const BlockBuffer& b = s.block(type);
        if (b.length == 0 || type == image::kBlockAsciiConversion) continue;
        image::put16(img + previous, static_cast<uint16_t>(pos));
        image::put16(img + pos + image::kBlockNext, image::kChainEnd);
        img[pos + image::kBlockType] = static_cast<uint8_t>(type);
        // Stores the index of the last data byte, not the count: the four bytes of block 1 give 3.
        img[pos + image::kBlockLength] = static_cast<uint8_t>(b.length - 1);
        std::copy(b.data.begin(), b.data.begin() + b.length, img + pos + image::kBlockData);
        previous = pos;
        pos += b.length + image::kBlockData;
    }

    for (int key = 0; key < image::kKeyCount; ++key) {
        const KeyList& list = s.keys[key];
        uint8_t* entry = img + image::kKeyTable + 2 * key;
        uint16_t short_value = 0;
        if (list.size() == 1 && short_entry(list.begin()->second, short_value)) {
            image::put16(entry, short_value);
            continue;
        }
        if (list.empty()) continue;
        image::put16(entry, static_cast<uint16_t>(pos));
        for (auto it = list.begin(); it != list.end(); ++it) {
            const LevelRecord& r = it->second;
            const int length = static_cast<int>(r.content.size());
            // At capacity 8000 a 10-byte content may start at 7979 at the latest (7979 + 10 + 11 =
            // 8000). On failure out keeps its full size and a partial image, so the caller must
            // not use it.
            if (pos + length + kCapacityReserve > s.capacity) return false;
            const int next = pos + length + image::kRecordOverhead;
            image::put16(img + pos + image::kRecordNext,
                         static_cast<uint16_t>(std::next(it) != list.end() ? next : 0));
            img[pos + image::kRecordValue] = r.value;
            img[pos + image::kRecordMask] = r.mask;
            img[pos + image::kRecordAttributes] = r.attributes;
            std::copy(r.content.begin(), r.content.end(), img + pos + image::kRecordContent);
            // The zero marks the end of the content, which is why the content may hold no zero
            // itself.
            img[pos + image::kRecordContent + length] = 0;
            pos = next;
        }
    }
    image::put16(img + image::kSizeField, static_cast<uint16_t>(pos));
    out.resize(pos);
    return true;
}

int image_size(const ImageState& s) {
    int size = image::kHeaderSize;
    for (int type = 1; type <= kBlockCount; ++type) {
        const BlockBuffer& b = s.block(type);
        if (b.length != 0 && type != image::kBlockAsciiConversion)
            size += b.length + image::kBlockData;
    }
    for (const KeyList& list : s.keys) {
        uint16_t short_value = 0;
        // This test and the block test above must match those in layout_image, or the two sizes
        // drift apart. A short-entry key adds nothing, as its entry lies in the key table.
        if (list.size() == 1 && short_entry(list.begin()->second, short_value)) continue;
        for (const auto& [order, r] : list)
            size += static_cast<int>(r.content.size()) + image::kRecordOverhead;
    }
    return size;
}

WriteResult write_image_file(const ImageState& s, const std::string& path,
                             const std::string& source, int& error) {
    std::vector<uint8_t> bytes;
    if (!layout_image(s, bytes)) return WriteResult::kTooLong;
    error = platform::write_file_atomic(path, bytes, source);
    return error == 0 ? WriteResult::kOk : WriteResult::kCantOpen;
}

}  // namespace ktbc
