/*
 * Checks that packing the key table and its settings into bytes and unpacking them loses nothing.
 * The tests set the global table and settings through the fixture, save a state, disturb the
 * globals, then restore or compare. Saving again after a restore must give the same bytes.
 * Malformed states must be refused with the globals untouched, and the byte ranges of single keys
 * must differ just where a key was changed.
 */
#include "core/table_state.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/image_writer.h"
#include "core/key_table.h"
#include "core/settings.h"

using namespace core;

namespace {

// The key table and settings are globals that outlive a test, so they are reset both before and
// after each one.
class TableStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clear_table();
        reset_settings();
    }
    void TearDown() override {
        clear_table();
        reset_settings();
    }
    static void add(int key, uint8_t mask, uint8_t value, uint8_t attributes,
                    std::vector<uint8_t> content) {
        chain_enqueue(key_assignments[key], make_record(mask, value, attributes, content));
    }
    static std::vector<uint8_t> image() {
        // The buffer must have the table's full image size before build_image writes into it.
        std::vector<uint8_t> out(static_cast<size_t>(ktb_table_size()), 0);
        build_image(out);
        return out;
    }
    // Every kind of key and every setting away from its start value.
    static void fill_everything() {
        add(0, 0, 0, 0x1B, {0x1E});        // short entry
        add(1, 0, 0, 0x1B, {0xE0, 0x1D});  // short entry, extended code
        // Packed as the single code 0x9D: reading it back sees a code of 0x80 or more and yields
        // 0xE0 and 0x9D & 0x7F = 0x1D.
        add(2, 0, 0, 0x1B, {0xE0, 0x9D});  // looks short, is not
        // One code byte could not bring this back, since the high bit of 0x9D is masked off on
        // reading; it has to be stored as a chain.
        add(3, 0, 0, 0x19, {0x1E});        // Standard key without repeat
        add(4, 0x8E, 0x00, 0x01, std::vector<uint8_t>(240, 0x1E));
        add(4, 0x8E, 0x02, 0x41, {'A', 'b'});
        add(4, 0x8C, 0x04, 0x03, {0x2E});
        add(4, 0x00, 0x00, 0x1B, {0x2E});  // a short record among others
        // Stored with length 0, while the record without content below is stored as 0xFF; the two
        // must stay distinct.
        add(5, 0x88, 0x08, 0x20, {});      // empty content
        add(141, 0x8E, 0x00, 0x01, {0x1C, 0x9C});
        Chain none = make_record(0x8E, 0x02, 0x01, std::vector<uint8_t>{});
        none->content.reset();  // a record without content
        chain_enqueue(key_assignments[6], std::move(none));
        language = 5;
        shift_lock = 1;
        interface = {2, 0xCC};
        sound_parameter = {1, 2, 3, 4};
        hotkey = {1, 2, 3, 4, 5, 6};
        matrix_size = 0x0107;  // a high byte the image does not hold
        default_device_mode = 0x8A5F;
        slow_output_speed = 0x01A4;
        default_repeat = 0x1F;
        set_c_string(barcode_params_string,
                     "\x01"
                     "9600,E,7,2\x04\x11");
        set_c_string(barcode_init_string, "\r\n");
        set_c_string(msr_bad_read_string, "bad #");
        // 255 characters is the most that the single length byte of a packed string can express.
        set_c_string(ascii_conversion_string, std::string(255, 'x'));
    }
};

TEST_F(TableStateTest, RestoresEveryKeyAndSettingExactly) {
    fill_everything();
    const TableState state = save_table_state();
    const std::vector<uint8_t> before = image();

    clear_table();
    reset_settings();
    ASSERT_TRUE(restore_table_state(state));

    // The image is built independently of the packing code, so it would reveal a loss that saving
    // twice merely repeats.
    EXPECT_EQ(image(), before);
    EXPECT_EQ(save_table_state(), state);
    EXPECT_EQ(matrix_size, 0x0107);
    EXPECT_EQ(slow_output_speed, 0x01A4);
    EXPECT_EQ(shift_lock, 1);
    ASSERT_TRUE(key_assignments[6]);
    EXPECT_EQ(key_assignments[6]->content, nullptr);
    ASSERT_TRUE(key_assignments[5]);
    EXPECT_NE(key_assignments[5]->content, nullptr);
    EXPECT_EQ(count_levels(key_assignments[4]), 4);
    EXPECT_EQ(content_of(*chain_find(key_assignments[4], 0x8E, 0x00)).size(), 240u);
    EXPECT_EQ(c_string(ascii_conversion_string).size(), 255u);
}

// The state is never larger than the image of the same table: the undo history costs at most
// one image per step.
TEST_F(TableStateTest, IsNeverLargerThanTheImage) {
    struct Case {
        const char* what;
        // Plain function pointers suffice because the lambdas capture nothing and the fixture's
        // helpers are static.
        void (*fill)();
    };
    const Case cases[] = {
        {"empty", [] {}},
        {"every key short",
         [] {
             for (int k = 0; k < 142; ++k) add(k, 0, 0, 0x1B, {0x1E});
         }},
        {"every key one record",
         [] {
             for (int k = 0; k < 142; ++k) add(k, 0x8E, 0, 1, {1});
         }},
        {"everything", fill_everything},
        {"beyond the capacity",
         [] {
             for (int k = 0; k < 142; ++k) {
                 // Each key packs into 1 + 2 + 4 * (4 + 200) = 819 bytes, 116298 for all 142, so
                 // sizes no longer fit in 16 bits.
                 for (uint8_t v = 0; v < 4; ++v) add(k, 0x8E, v, 1, std::vector<uint8_t>(200, 2));
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_table();
        reset_settings();
        c.fill();
        EXPECT_LE(save_table_state().size(), static_cast<size_t>(ktb_table_size()));
        const TableState state = save_table_state();
        clear_table();
        ASSERT_TRUE(restore_table_state(state));
        EXPECT_EQ(save_table_state(), state);
    }
}

TEST_F(TableStateTest, RefusesWhatIsNoStateAndChangesNothing) {
    fill_everything();
    const TableState good = save_table_state();
    clear_table();
    reset_settings();
    // Makes the current table differ from the good state, so even a partly applied restore would
    // show.
    add(9, 0x8E, 0, 1, {0x30});
    const TableState current = save_table_state();

    std::vector<TableState> bad;
    // The fixed settings take 21 bytes and a length byte follows, so a cut at 30 falls inside the
    // first string, after 8 of its 13 bytes. The last cut removes the final content byte of key
    // 141.
    for (size_t cut : {size_t{0}, size_t{1}, size_t{30}, good.size() - 1}) {
        bad.emplace_back(good.begin(), good.begin() + static_cast<long>(cut));
    }
    TableState longer = good;
    longer.push_back(0);
    bad.push_back(longer);
    TableState kind = current;
    // Key 141 is unassigned in this state, so its part is just the kind byte at the very end.
    kind[kind.size() - 1] = 7;  // the last key's kind byte
    bad.push_back(kind);
    for (const TableState& s : bad) {
        EXPECT_FALSE(restore_table_state(s)) << s.size();
        EXPECT_EQ(save_table_state(), current);
    }
}

TEST_F(TableStateTest, KeyPartsDifferOnlyForChangedKeys) {
    fill_everything();
    const TableState before = save_table_state();
    add(4, 0x88, 0x08, 0x01, {0x10});
    key_assignments[0].reset();
    // Settings lie before the key parts, so this change must not show up in any key.
    default_repeat = 0x00;
    const TableState after = save_table_state();
    // The parts are views into both states, which must therefore stay alive and unmodified during
    // the comparison.
    const auto a = key_parts(before), b = key_parts(after);
    for (int k = 0; k < image::kKeyCount; ++k) {
        EXPECT_EQ(std::ranges::equal(a[k], b[k]), k != 0 && k != 4) << k;
        // Even an unassigned key has its kind byte; an empty part would mean the state was
        // refused.
        EXPECT_FALSE(a[k].empty());
    }
}

}  // namespace
