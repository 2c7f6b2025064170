/*
 * Fills the global key table and settings, has build_image lay them out, and compares the result
 * with exact bytes and offsets. The fixture resets both globals before a test, add() queues
 * records in a key's chain, and save() returns the image cut to its reported size. Later tests
 * fill the string blocks to their longest form, hand the writer a buffer that is too small, check
 * the capacity limits, and load a saved image back through the reader to save it again.
 */
#include "core/image_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/image_layout.h"
#include "core/image_reader.h"
#include "core/models.h"
#include "core/settings.h"

using namespace core;

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Table and settings are globals shared by the tests; without SetUp, a language or string set in
// one test would change the bytes of the next.
class ImageWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clear_table();
        reset_settings();
    }
    void TearDown() override { clear_table(); }

    // The record goes through chain_enqueue, so a chain ends up in descending (mask, value) order
    // whatever order a test adds in.
    static void add(int key, uint8_t mask, uint8_t value, uint8_t attributes,
                    std::vector<uint8_t> content) {
        chain_enqueue(key_assignments[key], make_record(mask, value, attributes, content));
    }
    // build_image needs a zero-filled buffer, so it gets one of the maximum size, which is then
    // cut to the returned size.
    static std::vector<uint8_t> save() {
        std::vector<uint8_t> out(image::kMaxImageSize, 0);
        out.resize(build_image(out));
        return out;
    }
    // The range must lie inside `img`; nothing here checks it.
    static std::vector<uint8_t> at(const std::vector<uint8_t>& img, int offset, int n) {
        return {img.begin() + offset, img.begin() + offset + n};
    }
};

TEST_F(ImageWriterTest, EmptyTableGivesHeaderAndBlockOne) {
    std::vector<uint8_t> img = save();
    ASSERT_EQ(img.size(), 312u);
    EXPECT_EQ(ktb_table_size(), 312);
    EXPECT_THAT(at(img, 0, 8), ElementsAre('H', 'a', 'l', 'v', 0x00, 0x00, 0x01, 0x38));
    // Key entries start at byte 8, two bytes per key, high byte first. The 142 entries end at 8 +
    // 284 = 292, where the sound and hotkey bytes begin.
    for (int k = 0; k < image::kKeyCount; ++k) EXPECT_EQ(image::get16(&img[8 + 2 * k]), 0);
    EXPECT_THAT(at(img, 292, 12), ElementsAre(0x55, 0x02, 0xFF, 0x14, 0x00, 0x04, 0x54, 0x04, 0x04,
                                              0x54, 0x01, 0x30));
    // Block 1 sits at 304 = 0x0130, the offset stored at 302. As the last block it links back to
    // 0x012E = 302, which closes the ring.
    EXPECT_THAT(at(img, 304, 8), ElementsAre(0x01, 0x2E, 1, 3, 1, 0xBF, 0x00, 0x00));
}

TEST_F(ImageWriterTest, HeaderCarriesTheSettings) {
    language = 6;
    shift_lock = 1;
    interface = {2, 0xF2};
    matrix_size = 0x0104;  // only the low byte is the model
    default_device_mode = 0x1234;
    slow_output_speed = 0x25;
    sound_parameter = {1, 2, 3, 4};
    hotkey = {5, 6, 7, 8, 9, 10};
    std::vector<uint8_t> img = save();
    EXPECT_EQ(img[4], 0x6A);
    EXPECT_EQ(img[5], 0xF2);
    EXPECT_THAT(at(img, 292, 10), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10));
    // Model 0x0104 is stored as 4. Device mode 0x1234 goes low byte first, unlike the links and
    // key entries, which go high byte first.
    EXPECT_THAT(at(img, 304, 8), ElementsAre(0x01, 0x2E, 1, 3, 4, 0x34, 0x12, 0x25));
}

TEST_F(ImageWriterTest, ShortEntriesOnlyForOneCodeStandardKeys) {
    // A short entry holds the code itself in place of an offset: a code below 0x80 as it stands,
    // and one behind 0xE0 with the top bit set, so 0xE0 0x1D becomes 0x9D. That leaves no room for
    // a mask, value or other attributes, so anything else needs a record.
    struct Case {
        uint8_t mask, value, attributes;
        std::vector<uint8_t> content;
        int entry;  // 0: a full record
    } cases[] = {
        {0, 0, 0x1B, {0x1D}, 0x1D},
        {0, 0, 0x1B, {0x7F}, 0x7F},
        {0, 0, 0x1B, {0xE0, 0x1D}, 0x9D},
        {0, 0, 0x1B, {0x80}, 0},
        {0, 0, 0x1B, {0xE0}, 0},
        {0, 0, 0x1B, {0xE0, 0x80}, 0},
        {0, 0, 0x1B, {0xE1, 0x1D}, 0},
        {0, 0, 0x1B, {0x1D, 0x1E}, 0},
        {0, 0, 0x1B, {}, 0},
        {0, 0, 0x19, {0x1D}, 0},  // no auto-repeat: needs a record
        {0x8E, 0, 0x1B, {0x1D}, 0},
        {0, 0x01, 0x1B, {0x1D}, 0},
    };
    for (const Case& c : cases) {
        clear_table();
        add(9, c.mask, c.value, c.attributes, c.content);
        std::vector<uint8_t> img = save();
        const int entry = image::get16(&img[8 + 2 * 9]);
        if (c.entry) {
            EXPECT_EQ(entry, c.entry);
            EXPECT_EQ(img.size(), 312u);
        } else {
            EXPECT_EQ(entry, 304);
            // A record takes 6 bytes around its content: a two-byte link, value, mask, attributes
            // and the closing zero. Block 1 moves back by that much.
            EXPECT_EQ(img.size(), 312u + 6 + c.content.size());
        }
    }
    // A second record makes a full chain even when the first would fit a short entry.
    clear_table();
    add(9, 0, 0, 0x1B, {0x1D});
    add(9, 0x8E, 2, 0x1B, {0x1D});
    EXPECT_EQ(image::get16(&save()[8 + 2 * 9]), 304);
}

TEST_F(ImageWriterTest, RecordsKeyByKeyInChainOrder) {
    add(3, 0x00, 0x00, 0x19, {0x1E});
    add(3, 0x8E, 0x00, 0x01, {0x1E});
    add(3, 0x8E, 0x02, 0x01, {0x2A, 0x1E});
    add(1, 0x88, 0x08, 0x41, {'a'});
    std::vector<uint8_t> img = save();
    // Records are laid out by key number, not in the order added, so key 1 comes first at 304. Its
    // record is 6 + 1 = 7 bytes long, which puts key 3 at 311.
    EXPECT_EQ(image::get16(&img[8 + 2 * 1]), 304);
    EXPECT_EQ(image::get16(&img[8 + 2 * 3]), 311);
    EXPECT_THAT(at(img, 304, 7), ElementsAre(0, 0, 0x08, 0x88, 0x41, 'a', 0));
    // Value precedes mask in the image. The link 0x013F = 319 leads to the key's next record, and
    // a link of 0 ends the chain.
    EXPECT_THAT(at(img, 311, 8), ElementsAre(0x01, 0x3F, 0x02, 0x8E, 0x01, 0x2A, 0x1E, 0));
    EXPECT_THAT(at(img, 319, 7), ElementsAre(0x01, 0x46, 0x00, 0x8E, 0x01, 0x1E, 0));
    EXPECT_THAT(at(img, 326, 7), ElementsAre(0x00, 0x00, 0x00, 0x00, 0x19, 0x1E, 0));
    EXPECT_EQ(image::get16(&img[302]), 333);
    EXPECT_EQ(img.size(), 341u);
}

TEST_F(ImageWriterTest, OptionalBlocksInOrderAndLinked) {
    default_repeat = 0x2C;
    EXPECT_EQ(save().size(), 312u);
    default_repeat = 0x00;
    std::vector<uint8_t> img = save();
    ASSERT_EQ(img.size(), 317u);
    // Block 1 now links to 0x0138 = 312, where block 2 starts, and block 2 takes over the link
    // back to 302.
    EXPECT_THAT(at(img, 304, 13),
                ElementsAre(0x01, 0x38, 1, 3, 1, 0xBF, 0, 0, 0x01, 0x2E, 2, 0, 0x00));

    default_repeat = 0x2C;
    std::strcpy(reinterpret_cast<char*>(barcode_params_string.data()), "AB");
    std::strcpy(reinterpret_cast<char*>(msr_bad_read_string.data()), "E");
    std::strcpy(reinterpret_cast<char*>(ascii_conversion_string.data()), "a\x01\x1E");
    img = save();
    // Blocks 3 and 5 take 4 bytes of head, the text and a zero: 4 + 2 + 1 = 7 and 4 + 1 + 1 = 6.
    // Block 6 has no closing zero, and its length byte is one less than its byte count: 2 for the
    // three bytes here.
    ASSERT_EQ(img.size(), 312u + 7 + 6 + 7);
    EXPECT_THAT(at(img, 304, 2), ElementsAre(0x01, 0x38));
    EXPECT_THAT(at(img, 312, 7), ElementsAre(0x01, 0x3F, 3, 2, 'A', 'B', 0));
    EXPECT_THAT(at(img, 319, 6), ElementsAre(0x01, 0x45, 5, 1, 'E', 0));
    EXPECT_THAT(at(img, 325, 7), ElementsAre(0x01, 0x2E, 6, 2, 'a', 0x01, 0x1E));
    EXPECT_EQ(image::get16(&img[6]), img.size());
}

TEST_F(ImageWriterTest, FullStringsStayInsideTheirBlocks) {
    barcode_params_string.fill('x');  // no zero byte at all: the last byte stays the terminator
    msr_bad_read_string.fill('y');
    ascii_conversion_string.fill('z');
    std::vector<uint8_t> img = save();
    // The blocks are found by following the links from block 1 at 304, since their offsets depend
    // on the string lengths.
    const int b3 = image::get16(&img[304]);
    EXPECT_EQ(img[b3 + 3], 41);
    EXPECT_EQ(img[b3 + 4 + 41], 0);
    const int b5 = image::get16(&img[b3]);
    EXPECT_EQ(img[b5 + 2], 5);
    EXPECT_EQ(img[b5 + 3], 240);
    const int b6 = image::get16(&img[b5]);
    EXPECT_EQ(img[b6 + 3], 254);
    EXPECT_EQ(static_cast<int>(img.size()), b6 + 4 + 255);
}

TEST_F(ImageWriterTest, SmallBufferIsNeverOverrunAndTheSizeStaysTrue) {
    std::vector<uint8_t> content(240, 0x1E);
    for (int k = 0; k < image::kKeyCount; ++k) {
        for (int m = 0; m < 3; ++m) add(k, static_cast<uint8_t>(m), 0, 0x01, content);
    }
    const int size = ktb_table_size();
    // Each of the 142 keys has three records of 240 + 6 bytes; with 304 bytes in front and 8 for
    // block 1 that makes 105108.
    EXPECT_EQ(size, 304 + 142 * 3 * 246 + 8);
    // The last 16 bytes lie outside the span given to the writer; a changed 0xAA there would
    // reveal a write past its end.
    std::vector<uint8_t> buffer(8192 + 16, 0xAA);
    EXPECT_EQ(build_image(std::span(buffer).first(8192)), size);
    for (int i = 8192; i < 8192 + 16; ++i) EXPECT_EQ(buffer[i], 0xAA);
    EXPECT_EQ(ktb_size_status(size, 8192, false), SizeStatus::TooLarge);
}

TEST_F(ImageWriterTest, SizeStatusAgainstCapacity) {
    const int capacity[] = {8192, 8192, 8192, 8192, 8192, 6400, 6400, 6400, 6400, 6400};
    for (int m = 0; m < 10; ++m) EXPECT_EQ(ktb_capacity(static_cast<uint16_t>(m)), capacity[m]);
    EXPECT_EQ(ktb_capacity(0x0105), 6400);  // the model is the low byte
    EXPECT_EQ(ktb_capacity(200), 8192);
    const int size = 6400 - 39;
    EXPECT_EQ(ktb_capacity(7) - size, 39);
    EXPECT_EQ(ktb_capacity(4) - size, 1831);
    // With `warn` set, 39 free bytes give LowSpace and 40 do not. A completely full image is still
    // LowSpace, and one byte more is TooLarge whatever `warn` says.
    EXPECT_EQ(ktb_size_status(6400 - 39, 6400, true), SizeStatus::LowSpace);
    EXPECT_EQ(ktb_size_status(6400 - 39, 6400, false), SizeStatus::Fits);
    EXPECT_EQ(ktb_size_status(6400 - 39, 8192, true), SizeStatus::Fits);
    EXPECT_EQ(ktb_size_status(6400 - 40, 6400, true), SizeStatus::Fits);
    EXPECT_EQ(ktb_size_status(6400, 6400, true), SizeStatus::LowSpace);
    EXPECT_EQ(ktb_size_status(6401, 6400, false), SizeStatus::TooLarge);
}

TEST_F(ImageWriterTest, SavedTableReadsBackAndSavesIdentically) {
    // Keys 0 and 5 fit short entries, key 7 needs a chain of three records, and key 140 needs a
    // record for its attributes and second byte, so the reader meets both kinds of entry.
    add(0, 0, 0, 0x1B, {0x1D});
    add(5, 0, 0, 0x1B, {0xE0, 0x48});
    add(7, 0x8E, 0x02, 0x03, {0x2A, 0x1E, 0xAA});
    add(7, 0x8E, 0x00, 0x03, {0x1E});
    add(7, 0x80, 0x80, 0x41, {'h', 'i'});
    add(140, 0, 0, 0x40, {'K', 'L'});
    language = 2;
    shift_lock = 1;
    matrix_size = 4;
    default_repeat = 0x61;
    std::strcpy(reinterpret_cast<char*>(barcode_init_string.data()), "init");
    const std::vector<uint8_t> first = save();

    // Wiping both globals makes sure that the second image can only come from what the reader
    // restored.
    clear_table();
    reset_settings();
    load_table_from_image(first, kReadAll);
    EXPECT_EQ(language, 2);
    EXPECT_EQ(matrix_size, 4);
    EXPECT_THAT(save(), ElementsAreArray(first));
}

}  // namespace
