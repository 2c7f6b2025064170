#include "core/defaults.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "core/image_reader.h"
#include "core/key_table.h"
#include "core/settings.h"

using namespace core;

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

std::vector<uint8_t> content(int key, int n = 0) {
    const LevelRecord* r = level_at(key_assignments[key], n);
    if (!r) return {};
    auto c = content_of(*r);
    return {c.begin(), c.end()};
}

int assigned_keys() {
    int n = 0;
    for (const Chain& head : key_assignments) n += head != nullptr;
    return n;
}

class DefaultsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clear_table();
        reset_settings();
    }
    void TearDown() override { clear_table(); }
};

TEST_F(DefaultsTest, ImageSizes) {
    EXPECT_EQ(default_image(DefaultImage::General).size(), 310u);
    EXPECT_EQ(default_image(DefaultImage::Cedar).size(), 1362u);
    EXPECT_EQ(default_image(DefaultImage::Dogwood).size(), 387u);
    EXPECT_EQ(default_image(DefaultImage::Hazel).size(), 772u);
    for (DefaultImage which :
         {DefaultImage::General, DefaultImage::Cedar, DefaultImage::Dogwood, DefaultImage::Hazel}) {
        auto img = default_image(which);
        // The size field counts the magic too: 310 is stored as 01 36.
        EXPECT_EQ(image::get16(&img[6]), img.size());
    }
}

TEST_F(DefaultsTest, NewOnAGeneralModelLoadsOnlySettings) {
    chain_enqueue(key_assignments[3], make_record(0, 0, 0x1B, std::vector<uint8_t>{0x1E}));
    language = 4;
    shift_lock = 1;
    default_device_mode = 0x1234;
    EXPECT_EQ(load_defaults(0), 1);
    EXPECT_EQ(assigned_keys(), 0);
    EXPECT_THAT(sound_parameter, ElementsAre(0x54, 0x02, 0xFE, 0x14));
    EXPECT_THAT(hotkey, ElementsAre(0x00, 0x04, 0x54, 0x04, 0x04, 0x54));
    EXPECT_EQ(default_device_mode, 0x00BF);
    EXPECT_EQ(slow_output_speed, 0);
    EXPECT_EQ(language, 4);
    EXPECT_EQ(shift_lock, 1);
    EXPECT_EQ(matrix_size, 1);
    EXPECT_EQ(interface[0], 0);
    EXPECT_EQ(load_defaults(1), 0);  // no default key assignment for this model
    EXPECT_EQ(assigned_keys(), 0);
}

TEST_F(DefaultsTest, NewOnDogwoodCompletesTheAlphanumericBlock) {
    matrix_size = 3;
    load_defaults(0);
    EXPECT_EQ(assigned_keys(), 65);
    for (int k : {5, 20, 35, 50}) EXPECT_EQ(key_assignments[k], nullptr);
    EXPECT_EQ(alpha_block_complete(), 1);
    EXPECT_THAT(sound_parameter, ElementsAre(0x54, 0x02, 0x7F, 0x14));
    EXPECT_EQ(matrix_size, 3);
    EXPECT_THAT(content(3), ElementsAre(0xE0, 0x38));
    EXPECT_EQ(key_assignments[3]->attributes, 0x19);
    EXPECT_THAT(content(117), ElementsAre(0xE0, 0x5D));
    EXPECT_THAT(content(65), ElementsAre(0x0E));
    EXPECT_EQ(key_assignments[65]->attributes, 0x1B);
}

TEST_F(DefaultsTest, HazelImageHoldsFullRecordsAndServesLarch) {
    auto img = default_image(DefaultImage::Hazel);
    for (int k = 0; k < 142; ++k) {
        const int entry = image::get16(&img[8 + 2 * k]);
        EXPECT_TRUE(entry == 0 || entry >= 304) << k;
    }
    matrix_size = 9;
    load_defaults(0);
    EXPECT_EQ(matrix_size, 9);
    EXPECT_EQ(assigned_keys(), 65);
    EXPECT_EQ(key_assignments[0]->attributes, 0x18);
    EXPECT_EQ(key_assignments[2]->attributes, 0x1A);
    EXPECT_THAT(content(2), ElementsAre(0x39));
}

TEST_F(DefaultsTest, CedarKeysAndLevels) {
    matrix_size = 2;
    load_defaults(0);
    EXPECT_EQ(assigned_keys(), 98 + 13);
    EXPECT_EQ(alpha_block_complete(), 1);
    EXPECT_EQ(default_device_mode, 0x00BF);
    EXPECT_THAT(sound_parameter, ElementsAre(0x54, 0x02, 0xFF, 0x14));
    EXPECT_THAT(content(0), ElementsAre(0x1D));
    EXPECT_EQ(key_assignments[0]->attributes, 0x1E);
    EXPECT_THAT(content(113), ElementsAre(0xE0, 0x35));
    for (int k : {76, 85, 87, 93, 100, 108, 116, 120, 127, 128})
        EXPECT_EQ(key_assignments[k], nullptr);

    struct Level {
        int mask, value, attributes;
        std::vector<uint8_t> content;
    };
    auto chain = [](int key) {
        std::vector<Level> out;
        for (const LevelRecord* r = key_assignments[key].get(); r; r = r->next.get()) {
            auto c = content_of(*r);
            out.push_back({r->mask, r->value, r->attributes, {c.begin(), c.end()}});
        }
        return out;
    };
    auto same = [](const std::vector<Level>& got, const std::vector<Level>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].mask, want[i].mask) << i;
            EXPECT_EQ(got[i].value, want[i].value) << i;
            EXPECT_EQ(got[i].attributes, want[i].attributes) << i;
            EXPECT_THAT(got[i].content, ElementsAreArray(want[i].content)) << i;
        }
    };
    same(chain(110), {{0xA6, 0xA0, 0x1C, {0xE0, 0x47, 0xE0, 0xAA}},
                      {0xA6, 0x20, 0x1E, {0xE0, 0x2A, 0xE0, 0x47}},
                      {0x00, 0x00, 0x1E, {0xE0, 0x47}}});
    same(chain(81), {{0xA2, 0x20, 0x14, {0x52, 0xD2, 0x52, 0xD2}},
                     {0xA2, 0x02, 0x14, {0x52, 0xD2, 0x52, 0xD2}}});
    same(chain(117), {{0x8E, 0x80, 0x14, {0xE0, 0xB7, 0xE0, 0xAA}},
                      {0x8E, 0x00, 0x14, {0xE0, 0x2A, 0xE0, 0x37}},
                      {0x08, 0x08, 0x1E, {0x54}},
                      {0x00, 0x00, 0x1E, {0xE0, 0x37}}});
    same(chain(119), {{0x84, 0x04, 0x14, {0xE0, 0x46, 0xE0, 0xC6}},
                      {0x80, 0x00, 0x14, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}}});
}

TEST_F(DefaultsTest, AddDefaultKeyAssignmentFillsOnlyUnassignedKeys) {
    matrix_size = 2;
    chain_enqueue(key_assignments[2],
                  make_record(0x8E, 0x02, 0x01, std::vector<uint8_t>{0x2A, 0x39}));
    sound_parameter = {1, 2, 3, 4};
    load_defaults(1);
    ASSERT_EQ(count_levels(key_assignments[2]), 1);
    EXPECT_EQ(key_assignments[2]->mask, 0x8E);
    EXPECT_THAT(content(2), ElementsAre(0x2A, 0x39));
    EXPECT_THAT(content(1), ElementsAre(0x38));
    EXPECT_EQ(assigned_keys(), 98 + 13);
    EXPECT_THAT(sound_parameter, ElementsAre(1, 2, 3, 4));
}

}  // namespace
