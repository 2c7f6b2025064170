/*
 * Exercises the list functions on local chains and the table-wide functions on the global key
 * table. rec() builds single records and pairs() turns a chain into a list of (mask, value) pairs,
 * so order and membership can be compared in one step. Tests of table-wide functions depend on the
 * fixture, which empties the table and resets the settings; the settings matter because
 * `matrix_size` selects the model whose alphanumeric block is checked.
 */
#include "core/key_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/settings.h"

using namespace core;

namespace {

using Pair = std::pair<int, int>;  // (mask, value)

// Takes ints so that tests can pass plain literals and loop counters; mask and value are cut to
// their low byte.
Chain rec(int mask, int value, uint8_t attributes = 0, std::vector<uint8_t> content = {0x1E}) {
    return make_record(static_cast<uint8_t>(mask), static_cast<uint8_t>(value), attributes,
                       content);
}

std::vector<Pair> pairs(const Chain& list) {
    std::vector<Pair> out;
    for (const LevelRecord* r = list.get(); r; r = r->next.get())
        out.emplace_back(r->mask, r->value);
    return out;
}

class KeyTableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clear_table();
        reset_settings();
    }
    void TearDown() override { clear_table(); }
};

TEST_F(KeyTableTest, EnqueueKeepsDescendingOrderWhateverTheInsertionOrder) {
    std::vector<Pair> order = {
        {0x88, 0x08}, {0x8E, 0x00}, {0x8E, 0x02}, {0x00, 0x00}, {0x8C, 0x04}};
    // next_permutation reaches all 120 orders of the five levels only when it starts from the
    // sorted one.
    std::sort(order.begin(), order.end());
    do {
        Chain list;
        for (auto [m, v] : order) chain_enqueue(list, rec(m, v));
        // The mask decides first and the value breaks ties, so 0x8E/0x02 comes before 0x8E/0x00,
        // while 0x88/0x08 stays behind 0x8C/0x04 despite its larger value.
        EXPECT_THAT(pairs(list),
                    ::testing::ElementsAre(Pair{0x8E, 0x02}, Pair{0x8E, 0x00}, Pair{0x8C, 0x04},
                                           Pair{0x88, 0x08}, Pair{0x00, 0x00}));
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(KeyTableTest, ListToolkitLinksAndUnlinks) {
    Chain list;
    EXPECT_EQ(chain_find(list, 0, 0), nullptr);
    EXPECT_EQ(chain_remove_head(list), nullptr);
    EXPECT_EQ(chain_remove_tail(list), nullptr);
    EXPECT_EQ(chain_remove(list, nullptr), nullptr);

    // `b` and `d` stay usable through the later inserts because linking moves ownership, not the
    // records. The list grows from 2 to 1 2, then 1 2 4, 1 2 3 4, 0 1 2 3 4 and finally 0 1 2 3 4
    // 5.
    LevelRecord* b = chain_add_head(list, rec(2, 0));
    chain_add_head(list, rec(1, 0));
    LevelRecord* d = chain_add_tail(list, rec(4, 0));
    chain_insert(list, rec(3, 0), b);        // behind b
    chain_insert(list, rec(0, 0), nullptr);  // null `after`: at the head
    chain_insert(list, rec(5, 0), d);        // behind the last: at the tail
    EXPECT_THAT(pairs(list), ::testing::ElementsAre(Pair{0, 0}, Pair{1, 0}, Pair{2, 0}, Pair{3, 0},
                                                    Pair{4, 0}, Pair{5, 0}));
    EXPECT_EQ(d->next->mask, 5);
    EXPECT_EQ(d->next->next, nullptr);

    // The returned chain is a temporary, so the removed record is freed at the end of the
    // statement.
    EXPECT_EQ(chain_remove_head(list)->mask, 0);
    EXPECT_EQ(chain_remove_tail(list)->mask, 5);
    Chain removed = chain_remove(list, b);
    EXPECT_EQ(removed.get(), b);
    // A null `next` shows that records 3 and 4 stayed with the list and will not be freed together
    // with `removed`.
    EXPECT_EQ(removed->next, nullptr);
    // A record outside the list is not found, and the list must come through unchanged.
    Chain stranger = rec(9, 9);
    EXPECT_EQ(chain_remove(list, stranger.get()), nullptr);
    EXPECT_THAT(pairs(list), ::testing::ElementsAre(Pair{1, 0}, Pair{3, 0}, Pair{4, 0}));
    EXPECT_EQ(chain_find(list, 3, 0)->mask, 3);
    EXPECT_EQ(chain_find(list, 3, 1), nullptr);

    clear_chain(list);
    EXPECT_EQ(list, nullptr);
}

TEST_F(KeyTableTest, RemovingTheOnlyRecordLeavesAnEmptyChain) {
    Chain list;
    LevelRecord* only = chain_enqueue(list, rec(0x8E, 0));
    // The record is freed with the temporary in this statement, so `only` must not be used after
    // it.
    EXPECT_NE(chain_remove(list, only), nullptr);
    EXPECT_EQ(list, nullptr);
}

TEST_F(KeyTableTest, CountingAndIndexing) {
    Chain list;
    // Enqueueing sorts the masks to 0x8E, 0x88, 0x00, and the positions below refer to that order.
    for (int m : {0x88, 0x8E, 0x00}) chain_enqueue(list, rec(m, 0));
    EXPECT_EQ(count_levels(list), 3);
    EXPECT_EQ(count_levels(nullptr), 0);
    EXPECT_EQ(level_at(list, 0)->mask, 0x8E);
    EXPECT_EQ(level_at(list, 2)->mask, 0x00);
    EXPECT_EQ(level_at(list, 3), nullptr);
    EXPECT_EQ(level_at(list, -1), nullptr);
    EXPECT_EQ(level_index(list, 0x88, 0), 1);
    EXPECT_EQ(level_index(list, 0x00, 0), 2);
    // A level that is not in the chain gives 0, the same as the first record.
    EXPECT_EQ(level_index(list, 0x8C, 4), 0);
}

TEST_F(KeyTableTest, MakeRecordCopiesAndCutsTheContent) {
    std::vector<uint8_t> long_content(300, 0x1E);
    Chain r = rec(0, 0, 0x1B, long_content);
    // 300 bytes are cut to 240, and the closing zero follows at index 240.
    EXPECT_EQ(content_of(*r).size(), 240u);
    EXPECT_EQ(r->content[240], 0);
    r = rec(0, 0, 0x1B, {0x1E, 0x00, 0x1F});
    EXPECT_EQ(content_of(*r).size(), 1u);
    r = rec(0, 0, 0x1B, {});
    // Empty content still has a block with just the zero byte. The null block set below is a
    // different state, yet content_of reads both as empty.
    ASSERT_NE(r->content, nullptr);
    EXPECT_TRUE(content_of(*r).empty());
    r->content.reset();
    EXPECT_TRUE(content_of(*r).empty());
}

TEST_F(KeyTableTest, ProtectAndUnprotectAllKeys) {
    EXPECT_EQ(protect_all_keys(), 0);
    EXPECT_EQ(unprotect_all_keys(), 0);
    // Neither call marks an empty table as modified.
    EXPECT_EQ(modified, 0);
    chain_enqueue(key_assignments[3], rec(0x8E, 0, 0x01));
    chain_enqueue(key_assignments[3], rec(0x8E, 2, 0x05));
    chain_enqueue(key_assignments[141], rec(0, 0, 0x1B));
    EXPECT_EQ(protect_all_keys(), 1);
    // Position 0 is the record with value 2, which already had 0x05 and keeps it; position 1 goes
    // from 0x01 to 0x05. Key 141 is the last one, so the loop is seen to reach the table's end.
    EXPECT_EQ(level_at(key_assignments[3], 0)->attributes, 0x05);
    EXPECT_EQ(level_at(key_assignments[3], 1)->attributes, 0x05);
    EXPECT_EQ(key_assignments[141]->attributes, 0x1F);
    EXPECT_EQ(unprotect_all_keys(), 1);
    // Unprotecting does not restore the earlier state: this record began with 0x05 and ends with
    // 0x01.
    EXPECT_EQ(level_at(key_assignments[3], 0)->attributes, 0x01);
    EXPECT_EQ(key_assignments[141]->attributes, 0x1B);
}

TEST_F(KeyTableTest, DupAllLevelsCopiesRecordsAndContents) {
    EXPECT_EQ(copy_chain(nullptr), nullptr);
    Chain list;
    chain_enqueue(list, rec(0x8E, 2, 0x01, {0x2A, 0x1E}));
    chain_enqueue(list, rec(0x00, 0, 0x19, {0x1E}));
    list->next->content.reset();  // a level without content stays without
    Chain copy = copy_chain(list);
    ASSERT_EQ(count_levels(copy), 2);
    // Different addresses show that the content was duplicated, so either chain can be freed or
    // changed alone.
    EXPECT_NE(copy->content.get(), list->content.get());
    EXPECT_THAT(content_of(*copy), ::testing::ElementsAre(0x2A, 0x1E));
    EXPECT_EQ(copy->attributes, 0x01);
    EXPECT_EQ(copy->next->content, nullptr);
    EXPECT_EQ(copy->next->attributes, 0x19);
}

TEST_F(KeyTableTest, CheckExpertMode) {
    // The last three rows are near misses: NORMAL's mask with a value of 4, NORMAL's mask without
    // its top bit, and Standard-key attributes on a level that is not Standard.
    struct Case {
        int mask, value, attributes, expert;
    } cases[] = {
        {0x00, 0x00, 0x19, 0},                         // Standard key with MakeBreak and no Restore
        {0x00, 0x00, 0x18, 0}, {0x00, 0x00, 0x01, 1},  // Standard level without both attributes
        {0x00, 0x00, 0x09, 1}, {0x8E, 0x00, 0x01, 0},  // NORMAL
        {0x8E, 0x02, 0x00, 0},                         // SHIFT
        {0x8C, 0x04, 0x00, 0},                         // CTRL
        {0x88, 0x08, 0x00, 0},                         // ALT
        {0x8E, 0x04, 0x00, 1}, {0x0E, 0x00, 0x00, 1}, {0x80, 0x80, 0x19, 1},
    };
    for (const Case& c : cases) {
        Chain r = rec(c.mask, c.value, static_cast<uint8_t>(c.attributes));
        EXPECT_EQ(check_expert_mode(r.get()), c.expert)
            << std::hex << c.mask << "/" << c.value << " " << c.attributes;
    }
}

TEST_F(KeyTableTest, AlphanumericBlock) {
    auto assign = [](int first, int last) {
        for (int k = first; k <= last; ++k) chain_enqueue(key_assignments[k], rec(0, 0, 0x1B));
    };
    matrix_size = 3;  // Dogwood: keys 0-65 without 5, 20, 35, 50
    assign(0, 65);
    // The four gaps must not count against the block, while key 64 below must.
    for (int k : {5, 20, 35, 50}) key_assignments[k].reset();
    EXPECT_EQ(alpha_block_complete(), 1);
    key_assignments[64].reset();
    EXPECT_EQ(alpha_block_complete(), 0);

    matrix_size = 1;  // Birch has no alphanumeric block
    clear_table();
    EXPECT_EQ(alpha_block_complete(), 1);

    matrix_size = 2;  // Cedar: keys 0-61
    assign(0, 61);
    EXPECT_EQ(alpha_block_complete(), 1);
    // Key 5 may be empty on Dogwood but is required on Cedar, so the exceptions belong to the
    // model.
    key_assignments[5].reset();
    EXPECT_EQ(alpha_block_complete(), 0);
    // Key 5 is still unassigned here, so the 1 comes from the model having no block, not from a
    // full table.
    matrix_size = 7;  // Hazel shares Dogwood's keys but has no block to complete
    EXPECT_EQ(alpha_block_complete(), 1);
}

TEST_F(KeyTableTest, CopyAndSwapKeys) {
    chain_enqueue(key_assignments[1], rec(0x8E, 0, 0x01, {0x10}));
    chain_enqueue(key_assignments[2], rec(0x8E, 2, 0x01, {0x20}));
    chain_enqueue(key_assignments[2], rec(0x00, 0, 0x19, {0x21}));
    // Kept to follow the record by address: swapping or copying a key with itself must leave this
    // very record in place.
    const LevelRecord* one = key_assignments[1].get();

    swap_keys(1, 1);
    copy_key(1, 1);
    EXPECT_EQ(key_assignments[1].get(), one);

    swap_keys(1, 2);
    // A swap hands over the chain itself; a copy would show another address.
    EXPECT_EQ(key_assignments[2].get(), one);
    EXPECT_EQ(count_levels(key_assignments[1]), 2);

    // This frees the record `one` points to, so the pointer must not be used from here on.
    EXPECT_EQ(copy_key(1, 2), 1);  // the destination's chain is replaced by a copy
    ASSERT_EQ(count_levels(key_assignments[2]), 2);
    EXPECT_NE(key_assignments[2].get(), key_assignments[1].get());
    EXPECT_THAT(content_of(*key_assignments[2]->next), ::testing::ElementsAre(0x21));

    copy_key(5, 1);  // copying an unassigned key unassigns the destination
    EXPECT_EQ(key_assignments[1], nullptr);
}

TEST_F(KeyTableTest, ClearTableUnassignsEveryKeyAndFreesLongChains) {
    // 256 values times 52 masks give 13312 records in one chain, a length at which freeing by
    // recursion would need as many nested destructor calls. Adding at the head keeps the cost of
    // an insert constant, where chain_enqueue would walk the chain.
    for (int v = 0; v < 256; ++v) {
        for (int m = 0; m < 256; m += 5) chain_add_head(key_assignments[0], rec(m, v));
    }
    chain_enqueue(key_assignments[141], rec(0, 0));
    clear_table();
    for (const Chain& head : key_assignments) EXPECT_EQ(head, nullptr);
}

}  // namespace
