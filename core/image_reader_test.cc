#include "core/image_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/image_writer.h"
#include "core/key_table.h"
#include "core/settings.h"
#include "testing/test_image.h"

using namespace core;

namespace {

using ::testing::ElementsAre;
using Pair = std::pair<int, int>;

std::vector<Pair> levels(int key) {
    std::vector<Pair> out;
    for (const LevelRecord* r = key_assignments[key].get(); r; r = r->next.get())
        out.emplace_back(r->mask, r->value);
    return out;
}

std::vector<uint8_t> content(int key, int n = 0) {
    const LevelRecord* r = level_at(key_assignments[key], n);
    if (!r) return {};
    auto c = content_of(*r);
    return {c.begin(), c.end()};
}

std::string str(const uint8_t* s) {
    return reinterpret_cast<const char*>(s);
}

// Reads from a heap copy of exactly the given bytes, so that a read past them is caught.
int read(const std::vector<uint8_t>& bytes, int flags) {
    std::vector<uint8_t> exact(bytes);
    exact.shrink_to_fit();
    return load_table_from_image(exact.data(), static_cast<int>(exact.size()), flags);
}

class ImageReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clear_table();
        reset_settings();
    }
    void TearDown() override { clear_table(); }
};

// 310 bytes: 128 short entries and block 1 in its 2-byte form with model FF.
TestImage general_style_image() {
    TestImage img;
    for (int k = 0; k < 128; ++k) img.entry(k, k + 1);
    img.b[292] = 0x54;
    img.block(-1, image::kBlockModel, {0xFF, 0xBF});
    return img;
}

TEST_F(ImageReaderTest, ShortEntriesAndTwoByteModelBlock) {
    TestImage img = general_style_image();
    ASSERT_EQ(img.b.size(), 310u);
    matrix_size = 4;
    default_device_mode = 0x1234;
    slow_output_speed = 7;
    EXPECT_EQ(read(img.b, kReadAll), 1);
    for (int k = 0; k < 128; ++k) ASSERT_EQ(count_levels(key_assignments[k]), 1) << k;
    EXPECT_EQ(key_assignments[128], nullptr);
    EXPECT_EQ(key_assignments[0]->attributes, 0x1B);
    EXPECT_THAT(content(0), ElementsAre(0x01));
    EXPECT_THAT(content(127), ElementsAre(0xE0));  // entry 0x80: E0 and a zero byte
    EXPECT_THAT(content(0x1C), ElementsAre(0x1D));
    EXPECT_EQ(default_device_mode, 0x00BF);
    EXPECT_EQ(slow_output_speed, 0);
    EXPECT_EQ(matrix_size, 4);  // model FF: not stated
    EXPECT_EQ(sound_parameter[0], 0x54);
}

TEST_F(ImageReaderTest, SettingsOnlyClearsTheTable) {
    chain_enqueue(key_assignments[3], make_record(0, 0, 0x1B, std::vector<uint8_t>{0x1E}));
    matrix_size = 4;
    EXPECT_EQ(read(general_style_image().b, kReadSettings), 1);
    for (const Chain& head : key_assignments) EXPECT_EQ(head, nullptr);
    EXPECT_EQ(default_device_mode, 0x00BF);
    EXPECT_EQ(matrix_size, 4);
    EXPECT_EQ(read(std::vector<uint8_t>(), kReadKeys), 0);
}

TEST_F(ImageReaderTest, ExtendedShortEntryReadsBackAsTwoBytes) {
    TestImage img;
    img.entry(4, 0x9D);
    img.block(-1, image::kBlockModel, {1, 0xBF, 0, 0});
    read(img.b, kReadAll);
    EXPECT_THAT(content(4), ElementsAre(0xE0, 0x1D));
    EXPECT_EQ(key_assignments[4]->attributes, 0x1B);
    EXPECT_EQ(key_assignments[4]->mask, 0);
}

TEST_F(ImageReaderTest, MergeReadsOnlyUnassignedKeys) {
    chain_enqueue(key_assignments[7], make_record(0x8E, 0x02, 0x01, std::vector<uint8_t>{0x2A}));
    language = 3;
    TestImage img;
    img.entry(7, 0x1E);
    img.entry(8, 0x1F);
    img.b[4] = 0x10;
    read(img.b, kReadKeys | kReadMerge);
    EXPECT_THAT(levels(7), ElementsAre(Pair{0x8E, 0x02}));
    EXPECT_THAT(content(8), ElementsAre(0x1F));
    EXPECT_EQ(language, 3);
}

TEST_F(ImageReaderTest, TruncatedPointerTable) {
    TestImage img;
    for (int k = 0; k < 142; ++k) img.entry(k, 0x10);
    img.b[292] = 0x77;
    img.b.resize(8 + 2 * 20 + 1);  // the cut falls inside the entry of key 20
    EXPECT_EQ(read(img.b, kReadAll), 1);
    for (int k = 0; k < 20; ++k) EXPECT_THAT(content(k), ElementsAre(0x10)) << k;
    EXPECT_THAT(content(21), ElementsAre());
    EXPECT_EQ(default_device_mode, 0x00BF);
    EXPECT_EQ(default_repeat, 0x2C);
    EXPECT_EQ(sound_parameter[0], 0);  // bytes beyond the data count as zero
}

TEST_F(ImageReaderTest, RecordChainsAreOrderedAndDeduplicated) {
    TestImage img;
    // NORMAL before SHIFT, a duplicate NORMAL, then Standard key.
    const int r0 = img.record(0, 0x00, 0x8E, 0x01, {0x1E});
    const int r1 = img.record(0, 0x02, 0x8E, 0x01, {0x2A, 0x1E});
    const int r2 = img.record(0, 0x00, 0x8E, 0x05, {0x30});
    const int r3 = img.record(0, 0x00, 0x00, 0x19, {});
    img.set16(r0, r1);
    img.set16(r1, r2);
    img.set16(r2, r3);
    img.entry(10, r0);
    img.block(-1, image::kBlockModel, {1, 0xBF, 0, 0});
    read(img.b, kReadAll);
    EXPECT_THAT(levels(10), ElementsAre(Pair{0x8E, 0x02}, Pair{0x8E, 0x00}, Pair{0x00, 0x00}));
    EXPECT_EQ(level_at(key_assignments[10], 1)->attributes, 0x01);  // the first NORMAL stays
    EXPECT_THAT(content(10, 2), ElementsAre());  // first content byte 0: empty content
    EXPECT_EQ(level_at(key_assignments[10], 2)->attributes, 0x19);
}

TEST_F(ImageReaderTest, ContentWithoutZeroIsCutAfter240Bytes) {
    TestImage img;
    const int r = img.record(0, 0, 0, 0x01, {}, false);
    img.b.insert(img.b.end(), 300, 0x1E);
    img.entry(0, r);
    read(img.b, kReadKeys);
    EXPECT_EQ(content(0).size(), 240u);
    // A record running into the end of the data ends its content there.
    img.b.resize(r + 5 + 10);
    read(img.b, kReadKeys);
    EXPECT_EQ(content(0).size(), 10u);
}

TEST_F(ImageReaderTest, OffsetsAtOrBeyondTheDataEndTheChain) {
    TestImage img;
    const int r = img.record(0x1000, 0x00, 0x8E, 0x01, {0x1E});  // next leaves the data
    img.entry(0, r);
    img.entry(1, 0x1000);
    img.entry(2, static_cast<int>(img.b.size()));  // exactly at the end
    read(img.b, kReadKeys);
    EXPECT_THAT(levels(0), ElementsAre(Pair{0x8E, 0}));
    EXPECT_EQ(key_assignments[1], nullptr);
    EXPECT_EQ(key_assignments[2], nullptr);
}

// A chain that comes back to an offset it visited ends there instead of looping for ever.
TEST_F(ImageReaderTest, RecordChainReturningToAVisitedOffsetEnds) {
    TestImage img;
    const int a = img.record(0, 0x02, 0x8E, 0x01, {0x2A});
    const int b = img.record(0, 0x00, 0x8E, 0x01, {0x1E});
    const int self = img.record(0, 0x00, 0x00, 0x19, {0x1F});
    img.set16(a, b);
    img.set16(b, a);        // a -> b -> a
    img.set16(self, self);  // self -> self
    img.entry(0, a);
    img.entry(1, self);
    img.entry(2, b);  // another key may share the same records
    img.block(-1, image::kBlockModel, {1, 0xBF, 0, 0});
    const auto start = std::chrono::steady_clock::now();
    read(img.b, kReadAll);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_THAT(levels(0), ElementsAre(Pair{0x8E, 0x02}, Pair{0x8E, 0x00}));
    EXPECT_THAT(levels(1), ElementsAre(Pair{0x00, 0x00}));
    EXPECT_THAT(levels(2), ElementsAre(Pair{0x8E, 0x02}, Pair{0x8E, 0x00}));
}

// A block chain that comes back to a visited block ends the search with "not found".
TEST_F(ImageReaderTest, BlockChainReturningToAVisitedOffsetEnds) {
    TestImage img;
    const int b1 = img.block(-1, image::kBlockTypematic, {0x11});
    const int b2 = img.block(b1, image::kBlockBarcodeParams, {'P', 0});
    img.set16(b2, b1);  // b1 -> b2 -> b1
    default_device_mode = 0;
    read(img.b, kReadAll);
    EXPECT_EQ(default_repeat, 0x11);
    EXPECT_EQ(str(barcode_params_string.data()), "P");
    EXPECT_EQ(default_device_mode, 0x00BF);  // block 1 is not found
    EXPECT_EQ(str(barcode_init_string.data()), "");
    EXPECT_EQ(find_block(img.b, image::kBlockModel), -1);
    img.set16(b2, b2);  // a block pointing at itself
    EXPECT_EQ(find_block(img.b, image::kBlockModel), -1);
}

TEST_F(ImageReaderTest, BlockSearchFailures) {
    TestImage img;
    const int b1 = img.block(-1, image::kBlockModel, {1, 0xBF, 0, 0});
    EXPECT_EQ(find_block(img.b, image::kBlockModel), b1);
    EXPECT_EQ(find_block(img.b, image::kBlockModel, 302), -1);  // a record at 302 or below
    EXPECT_EQ(find_block(img.b, image::kBlockModel, 303), b1);
    img.set16(b1, 0x2000);  // the chain leaves the image
    EXPECT_EQ(find_block(img.b, image::kBlockTypematic), -1);
    img.set16(302, 0x0100);  // offsets of 302 or less end the chain
    EXPECT_EQ(find_block(img.b, image::kBlockModel), -1);
    img.set16(302, b1);
    EXPECT_EQ(find_block(std::span(img.b).first(303), image::kBlockModel), -1);

    // A record below 302 means the image has no block chain at all.
    TestImage low;
    low.block(-1, image::kBlockTypematic, {0x11});
    low.entry(0, 0x0120);
    low.b[0x120 + 3] = 0x8E;
    read(low.b, kReadAll);
    EXPECT_EQ(default_repeat, 0x2C);
    EXPECT_THAT(levels(0), ElementsAre(Pair{0x8E, 0}));
}

TEST_F(ImageReaderTest, BlocksInAnyOrderAndBothStringForms) {
    TestImage img;
    const int b6 = img.block(-1, image::kBlockAsciiConversion, {'a', 1, 0x1E});
    const int b5 = img.block(b6, image::kBlockBadRead, {'B', 'A', 'D'});  // without zero
    const int b3 = img.block(b5, image::kBlockBarcodeParams, {'I', 'N', 0});
    const int b3b = img.block(b3, image::kBlockBarcodeParams, {'X', 0});  // second: ignored
    const int b1 = img.block(b3b, image::kBlockModel, {5, 0x34, 0x12, 0x25});
    const int b4 = img.block(b1, image::kBlockBarcodeInit, {'E', 0, 'Z', 'Z'});
    img.block(b4, image::kBlockTypematic, {0x00});
    read(img.b, kReadAll);
    EXPECT_EQ(str(ascii_conversion_string.data()), "a\x01\x1E");
    EXPECT_EQ(str(msr_bad_read_string.data()), "BAD");
    EXPECT_EQ(str(barcode_params_string.data()), "IN");
    EXPECT_EQ(str(barcode_init_string.data()), "E");
    EXPECT_EQ(matrix_size, 5);
    EXPECT_EQ(default_device_mode, 0x1234);
    EXPECT_EQ(slow_output_speed, 0x25);
    EXPECT_EQ(default_repeat, 0x00);
}

TEST_F(ImageReaderTest, LongStringsAreCutToTheirDestination) {
    TestImage img;
    std::vector<uint8_t> text(256, 'q');
    const int b3 = img.block(-1, image::kBlockBarcodeParams, {0});
    img.b.resize(b3 + 4);
    img.b[b3 + 3] = 255;
    img.b.insert(img.b.end(), text.begin(), text.end());
    const int b6 = static_cast<int>(img.b.size());
    img.b.insert(img.b.end(), {0x01, 0x2E, 6, 255});
    img.b.insert(img.b.end(), text.begin(), text.end());
    img.set16(b3, b6);
    const int b5 = static_cast<int>(img.b.size());
    img.b.insert(img.b.end(), {0x01, 0x2E, 5, 255});
    img.b.insert(img.b.end(), text.begin(), text.end());
    img.set16(b6, b5);
    read(img.b, kReadAll);
    EXPECT_EQ(str(barcode_params_string.data()).size(), 41u);
    EXPECT_EQ(str(msr_bad_read_string.data()).size(), 240u);
    EXPECT_EQ(ascii_conversion_string[255], 0);
    EXPECT_EQ(str(ascii_conversion_string.data()).size(), 255u);
}

TEST_F(ImageReaderTest, ModelLanguageAndLockFollowTheFlags) {
    TestImage img;
    img.b[4] = 0x3A;  // UK, shift lock, RS232
    img.b[5] = 0xF2;
    img.block(-1, image::kBlockModel, {7, 0xBF, 0, 0});
    read(img.b, kReadSettings);
    EXPECT_EQ(interface[0], 2);
    EXPECT_EQ(interface[1], 0xF2);
    EXPECT_EQ(language, 0);
    EXPECT_EQ(shift_lock, 0);
    EXPECT_EQ(matrix_size, 1);
    read(img.b, kReadSettings | kReadLanguage | kReadModel);
    EXPECT_EQ(language, 3);
    EXPECT_EQ(shift_lock, 1);
    EXPECT_EQ(matrix_size, 7);

    // Model bytes that name no model, and languages beyond SP, are not taken.
    matrix_size = 0x0100;
    img.b[4] = 0x90;
    img.b[img.b.size() - 4] = 10;
    read(img.b, kReadAll);
    EXPECT_EQ(matrix_size, 0x0100);
    EXPECT_EQ(language, 3);
}

TEST_F(ImageReaderTest, UnusualLockModeSwitchesExpertModeOn) {
    struct Case {
        uint8_t config;
        int expert;
    } cases[] = {
        {0x10, 1},  // GR with caps lock
        {0x00, 0},  // US with caps lock
        {0x18, 0},  // GR with shift lock
        {0x28, 0},  // FR with shift lock
        {0x08, 1},  // US with shift lock
        {0x78, 1},  // SP with shift lock
    };
    for (const Case& c : cases) {
        reset_settings();
        TestImage img;
        img.b[4] = c.config;
        read(img.b, kReadAll);
        EXPECT_EQ(expert_mode, c.expert) << std::hex << int(c.config);
    }
    expert_mode = 1;  // never switched off
    read(TestImage().b, kReadAll);
    EXPECT_EQ(expert_mode, 1);
}

// Mutated and random images never crash, hang or read past the bytes given.
TEST_F(ImageReaderTest, DamagedImagesAreReadSafely) {
    chain_enqueue(key_assignments[7], make_record(0x8E, 2, 0x01, std::vector<uint8_t>(20, 0x1E)));
    chain_enqueue(key_assignments[7], make_record(0x8E, 0, 0x01, std::vector<uint8_t>(3, 0x1F)));
    chain_enqueue(key_assignments[9], make_record(0, 0, 0x1B, std::vector<uint8_t>{0x1D}));
    std::strcpy(reinterpret_cast<char*>(msr_bad_read_string.data()), "bad");
    default_repeat = 0x10;
    std::vector<uint8_t> valid(8192);
    valid.resize(build_image(valid));

    std::mt19937 rng(1234);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> img = valid;
        const int edits = 1 + rng() % 8;
        for (int e = 0; e < edits; ++e) img[rng() % img.size()] = static_cast<uint8_t>(rng());
        if (round % 3 == 0) img.resize(rng() % (img.size() + 1));
        if (round % 50 == 0) {
            img.resize(rng() % 2048);
            for (uint8_t& b : img) b = static_cast<uint8_t>(rng() % 4 == 0 ? 0x01 : rng());
        }
        read(img, kReadAll);
        // Whatever was loaded saves, loads and saves again to the same image.
        std::vector<uint8_t> first(ktb_table_size());
        build_image(first);
        if (first.size() > 0xFFFF) continue;
        read(first, kReadAll);
        std::vector<uint8_t> second(ktb_table_size());
        build_image(second);
        ASSERT_EQ(second, first) << "round " << round;
    }
}

}  // namespace
