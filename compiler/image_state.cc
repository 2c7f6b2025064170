// Start values of a compilation and the ordered insertion of level records.
#include "compiler/image_state.h"

#include <algorithm>

#include "keytext/vocabulary.h"

namespace ktbc {

namespace kw = keytext::kw;

void reset_image(ImageState& s) {
    // Clears everything first, so s.type read below is the default 1 and no key records survive.
    s = ImageState{};
    std::copy(image::kMagic.begin(), image::kMagic.end(), s.header.begin());
    constexpr std::array<uint8_t, 4> sound = kw::kDefaultSound;
    constexpr std::array<uint8_t, 6> hotkeys = {0x00, 0x04, 0x54, 0x04, 0x04, 0x54};
    std::copy(sound.begin(), sound.end(), s.header.begin() + image::kSound);
    std::copy(hotkeys.begin(), hotkeys.end(), s.header.begin() + image::kHotkeys);
    BlockBuffer& b1 = s.block(image::kBlockModel);
    b1.length = 4;
    b1.data[kModelByte] = static_cast<uint8_t>(s.type);
    b1.data[kDeviceModeLow] = image::kDefaultDeviceMode & 0xFF;
    b1.data[kDeviceModeHigh] = image::kDefaultDeviceMode >> 8;
    b1.data[kSlowOutputByte] = 0;
    BlockBuffer& b2 = s.block(image::kBlockTypematic);
    b2.length = 1;
    b2.data[0] = image::kDefaultTypematic;
}

bool insert_record(ImageState& s, int key, LevelRecord record) {
    const uint16_t at = level_order(record.mask, record.value);
    // Greater masks get smaller keys: mask 80h with value 0 gives 7F00h and sorts before mask 0,
    // which gives FF00h. The second member is false when the key was already there, so the
    // negation reports a replacement.
    return !s.keys[key].insert_or_assign(at, std::move(record)).second;
}

}  // namespace ktbc
