// The built-in default key tables as data, laid out once into images, and load_defaults.
#include "core/defaults.h"

#include <string_view>
#include <utility>
#include <vector>

#include "core/image_reader.h"
#include "core/image_writer.h"
#include "core/key_table.h"
#include "core/settings.h"

namespace core {

namespace {

// A key with one Standard-key level (mask 0, value 0).
struct StandardKey {
    uint8_t key;
    std::string_view content;
};

// A level of a key with several levels.
struct KeyLevel {
    uint8_t key;
    // Value comes before mask here and in add, whereas make_record takes the mask first; swapping
    // them would still compile.
    uint8_t value;
    uint8_t mask;
    uint8_t attributes;
    std::string_view content;
};

// clang-format off
// Cedar: Standard-key levels with attributes 0x1E.
constexpr StandardKey kCedarKeys[] = {
    {0, "\x1D"}, {1, "\x38"}, {2, "\x39"}, {3, "\xE0\x38"}, {4, "\xE0\x1D"},
    {5, "\x2A"}, {6, "\x56"}, {7, "\x2C"}, {8, "\x2D"}, {9, "\x2E"},
    {10, "\x2F"}, {11, "\x30"}, {12, "\x31"}, {13, "\x32"}, {14, "\x33"},
    {15, "\x34"}, {16, "\x35"}, {17, "\x36"}, {18, "\x36"}, {19, "\x3A"},
    {20, "\x1E"}, {21, "\x1F"}, {22, "\x20"}, {23, "\x21"}, {24, "\x22"},
    {25, "\x23"}, {26, "\x24"}, {27, "\x25"}, {28, "\x26"}, {29, "\x27"},
    {30, "\x28"}, {31, "\x2B"}, {32, "\x1C"}, {33, "\x0F"}, {34, "\x10"},
    {35, "\x11"}, {36, "\x12"}, {37, "\x13"}, {38, "\x14"}, {39, "\x15"},
    {40, "\x16"}, {41, "\x17"}, {42, "\x18"}, {43, "\x19"}, {44, "\x1A"},
    {45, "\x1B"}, {46, "\x2B"}, {47, "\x29"}, {48, "\x02"}, {49, "\x03"},
    {50, "\x04"}, {51, "\x05"}, {52, "\x06"}, {53, "\x07"}, {54, "\x08"},
    {55, "\x09"}, {56, "\x0A"}, {57, "\x0B"}, {58, "\x0C"}, {59, "\x0D"},
    {60, "\x0E"}, {61, "\x0E"}, {62, "\x01"}, {63, "\x01"}, {64, "\x3B"},
    {65, "\x3C"}, {66, "\x3D"}, {67, "\x3E"}, {68, "\x3F"}, {69, "\x40"},
    {70, "\x41"}, {71, "\x42"}, {72, "\x43"}, {73, "\x44"}, {74, "\x57"},
    {75, "\x58"}, {80, "\x52"}, {82, "\x53"}, {83, "\xE0\x1C"}, {84, "\xE0\x1C"},
    {88, "\x4F"}, {89, "\x50"}, {90, "\x51"}, {91, "\xE0\x1C"}, {92, "\xE0\x1C"},
    {96, "\x4B"}, {97, "\x4C"}, {98, "\x4D"}, {99, "\x4E"}, {104, "\x47"},
    {105, "\x48"}, {106, "\x49"}, {107, "\x4E"}, {112, "\x45"}, {113, "\xE0\x35"},
    {114, "\x37"}, {115, "\x4A"}, {118, "\x46"},
};
// Applies only to kCedarKeys; the cursor keys and kCedarLevels carry their own attributes.
constexpr uint8_t kCedarAttributes = 0x1E;

// Cedar: the cursor-block keys and their codes; each gets three levels (see cedar_image).
constexpr std::pair<uint8_t, uint8_t> kCedarCursorKeys[] = {
    {77, 0x4B}, {78, 0x50}, {79, 0x4D}, {86, 0x48}, {101, 0x53},
    {102, 0x4F}, {103, 0x51}, {109, 0x52}, {110, 0x47}, {111, 0x49},
};

// Cedar: the other keys with several levels, in chain order.
constexpr KeyLevel kCedarLevels[] = {
    {81, 0x20, 0xA2, 0x14, "\x52\xD2\x52\xD2"},
    {81, 0x02, 0xA2, 0x14, "\x52\xD2\x52\xD2"},
    {117, 0x80, 0x8E, 0x14, "\xE0\xB7\xE0\xAA"},
    {117, 0x00, 0x8E, 0x14, "\xE0\x2A\xE0\x37"},
    {117, 0x08, 0x08, 0x1E, "\x54"},
    {117, 0x00, 0x00, 0x1E, "\xE0\x37"},
    {119, 0x04, 0x84, 0x14, "\xE0\x46\xE0\xC6"},
    {119, 0x00, 0x80, 0x14, "\xE1\x1D\x45\xE1\x9D\xC5"},
};

// Dogwood and Hazel: the same keys; the modifier and Windows keys first.
constexpr StandardKey kDogwoodModifierKeys[] = {
    {0, "\x1D"}, {1, "\x38"}, {3, "\xE0\x38"}, {4, "\xE0\x1D"}, {6, "\x2A"},
    {18, "\x36"}, {19, "\x36"}, {115, "\xE0\x5B"}, {116, "\xE0\x5C"}, {117, "\xE0\x5D"},
};
// Kept apart from the modifier keys because the two groups get different attributes in
// dogwood_image.
constexpr StandardKey kDogwoodKeys[] = {
    {2, "\x39"}, {7, "\x56"}, {8, "\x2C"}, {9, "\x2D"}, {10, "\x2E"},
    {11, "\x2F"}, {12, "\x30"}, {13, "\x31"}, {14, "\x32"}, {15, "\x33"},
    {16, "\x34"}, {17, "\x35"}, {21, "\x3A"}, {22, "\x1E"}, {23, "\x1F"},
    {24, "\x20"}, {25, "\x21"}, {26, "\x22"}, {27, "\x23"}, {28, "\x24"},
    {29, "\x25"}, {30, "\x26"}, {31, "\x27"}, {32, "\x28"}, {33, "\x2B"},
    {34, "\x1C"}, {36, "\x0F"}, {37, "\x10"}, {38, "\x11"}, {39, "\x12"},
    {40, "\x13"}, {41, "\x14"}, {42, "\x15"}, {43, "\x16"}, {44, "\x17"},
    {45, "\x18"}, {46, "\x19"}, {47, "\x1A"}, {48, "\x1B"}, {49, "\x2B"},
    {51, "\x29"}, {52, "\x02"}, {53, "\x03"}, {54, "\x04"}, {55, "\x05"},
    {56, "\x06"}, {57, "\x07"}, {58, "\x08"}, {59, "\x09"}, {60, "\x0A"},
    {61, "\x0B"}, {62, "\x0C"}, {63, "\x0D"}, {64, "\x0E"}, {65, "\x0E"},
};
// clang-format on

// Attributes of the Dogwood and Hazel keys: modifier keys, other keys.
constexpr uint8_t kDogwoodModifierAttributes = 0x19;  // others are short entries (0x1B)
// Both Hazel values are the Dogwood ones with bit 0 cleared: 0x19 becomes 0x18 and 0x1B becomes
// 0x1A.
constexpr uint8_t kHazelModifierAttributes = 0x18;
constexpr uint8_t kHazelAttributes = 0x1A;

// Settings shared by the built-in images (interface AT; language and lock are never taken).
ImageSettings base_settings(uint8_t alarm_volume) {
    // The model is left for the caller to set, and the third sound byte is the one value here that
    // differs between the images.
    ImageSettings s;
    s.config = 0x18;
    s.sound = {0x54, 0x02, alarm_volume, 0x14};
    s.hotkey = {0x00, 0x04, 0x54, 0x04, 0x04, 0x54};
    s.device_mode = image::kDefaultDeviceMode;
    return s;
}

std::span<const uint8_t> key_content(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

void add(KeyTable& table, uint8_t key, uint8_t value, uint8_t mask, uint8_t attributes,
         std::span<const uint8_t> content) {
    chain_enqueue(table[key], make_record(mask, value, attributes, content));
}

void add_standard(KeyTable& table, std::span<const StandardKey> keys, uint8_t attributes) {
    for (const StandardKey& k : keys) add(table, k.key, 0, 0, attributes, key_content(k.content));
}

std::vector<uint8_t> lay_out(const KeyTable& table, const ImageSettings& s) {
    // The first call gets an empty span and only yields the size; the second fills the buffer.
    // Both must see the same table and settings, or the size would not fit the content.
    std::vector<uint8_t> out(layout_image(table, s, {}));
    layout_image(table, s, out);
    return out;
}

std::vector<uint8_t> general_image() {
    // Only the settings of this image are ever read; its keys hold placeholder short entries.
    KeyTable table;
    for (int k = 0; k < image::kMatrixKeys; ++k) {
        // The codes run from 1 to 0x7F and start over, so key 126 gets 0x7F and key 127 gets 1. A
        // placeholder is thus never 0 and never has the top bit set.
        const uint8_t code = static_cast<uint8_t>(k % 0x7F + 1);
        add(table, static_cast<uint8_t>(k), 0, 0, image::kShortEntryAttributes, {&code, 1});
    }
    ImageSettings s = base_settings(0xFE);
    s.model = image::kModelNotStated;
    s.short_model_block = true;
    return lay_out(table, s);
}

std::vector<uint8_t> cedar_image() {
    KeyTable table;
    add_standard(table, kCedarKeys, kCedarAttributes);
    for (auto [key, x] : kCedarCursorKeys) {
        const uint8_t released[] = {0xE0, x, 0xE0, 0xAA};
        const uint8_t shifted[] = {0xE0, 0x2A, 0xE0, x};
        const uint8_t plain[] = {0xE0, x};
        add(table, key, 0xA0, 0xA6, 0x1C, released);
        add(table, key, 0x20, 0xA6, 0x1E, shifted);
        add(table, key, 0x00, 0x00, 0x1E, plain);
    }
    for (const KeyLevel& l : kCedarLevels) {
        add(table, l.key, l.value, l.mask, l.attributes, key_content(l.content));
    }
    ImageSettings s = base_settings(0xFF);
    s.model = kModelCedar;
    return lay_out(table, s);
}

std::vector<uint8_t> dogwood_image(bool hazel) {
    KeyTable table;
    // Dogwood and Hazel share both key tables; only the attributes of each group and the model
    // number differ.
    add_standard(table, kDogwoodModifierKeys,
                 hazel ? kHazelModifierAttributes : kDogwoodModifierAttributes);
    add_standard(table, kDogwoodKeys, hazel ? kHazelAttributes : image::kShortEntryAttributes);
    ImageSettings s = base_settings(0x7F);
    s.model = hazel ? kModelHazel : kModelDogwood;
    return lay_out(table, s);
}

}  // namespace

std::span<const uint8_t> default_image(DefaultImage which) {
    // All the images are built together on the first call and kept until the program ends, so the
    // returned spans stay valid. The entries must stand in the order of the DefaultImage values,
    // since the enum value is used as the index without a check.
    static const std::vector<uint8_t> images[] = {
        general_image(),
        cedar_image(),
        dogwood_image(false),
        dogwood_image(true),
    };
    return images[static_cast<int>(which)];
}

int load_defaults(int flag) {
    const KeyboardModel& model = current_model();
    if (flag == 0) {
        return load_table_from_image(default_image(model.defaults), model.own_defaults
                                                                        ? kReadKeys | kReadSettings
                                                                        : kReadSettings);
    }
    if (!model.own_defaults) return 0;
    return load_table_from_image(default_image(model.defaults), kReadKeys | kReadMerge);
}

}  // namespace core
