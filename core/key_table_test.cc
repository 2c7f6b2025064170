/*
 * Checks the level-record chains, the list toolkit and the table-wide operations, mostly by
 * building small chains and comparing their (mask, value) pairs in order. Chains are either local
 * to a test or hang in the global belegungstext, which the fixture empties before and after each
 * test. The alphanumeric-block test also depends on the global matrix_size, so the fixture resets
 * the settings before each test. Raw pointers kept by the tests only observe records; the chain
 * that holds a record owns it.
 */
#include "core/key_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/settings.h"

namespace {

using Pair = std::pair<int, int>;  // (mask, value)

// Takes ints so that tests can write plain literals; the default content is one arbitrary nonzero
// byte, for tests that only look at the order.
Chain rec(int mask, int value, uint8_t attributes = 0, std::vector<uint8_t> content = {0x1E}) {
    return make_record(static_cast<uint8_t>(mask), static_cast<uint8_t>(value), attributes,
                       content);
}

// Flattens a chain into its order of keys, so one matcher checks links, order and length together.
std::vector<Pair> pairs(const Chain& list) {
    std::vector<Pair> out;
    for (const LevelRecord* r = list.get(); r; r = r->next.get())
        out.emplace_back(r->mask, r->value);
    return out;
}

class KeyTableTest : public ::testing::Test {
  protected:
    // The table and the settings are globals, so without this a test would see what an earlier one
    // left behind.
    void SetUp() override {
        Clear_Table();
        reset_settings();
    }
    void TearDown() override { Clear_Table(); }
};

TEST_F(KeyTableTest, EnqueueKeepsDescendingOrderWhateverTheInsertionOrder) {
    std::vector<Pair> order = {
        {0x88, 0x08}, {0x8E, 0x00}, {0x8E, 0x02}, {0x00, 0x00}, {0x8C, 0x04}};
    // next_permutation stops after the last ordering, so only a sorted start visits all 5! = 120
    // insertion orders.
    std::sort(order.begin(), order.end());
    do {
        Chain list;
        for (auto [m, v] : order) Enqueue(list, rec(m, v));
        // As single numbers the keys are 0x8E02, 0x8E00, 0x8C04, 0x8808 and 0x0000, so equal masks
        // are ordered by value.
        EXPECT_THAT(pairs(list),
                    ::testing::ElementsAre(Pair{0x8E, 0x02}, Pair{0x8E, 0x00}, Pair{0x8C, 0x04},
                                           Pair{0x88, 0x08}, Pair{0x00, 0x00}));
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(KeyTableTest, ListToolkitLinksAndUnlinks) {
    Chain list;
    EXPECT_EQ(Find(list, 0, 0), nullptr);
    EXPECT_EQ(RemHead(list), nullptr);
    EXPECT_EQ(RemTail(list), nullptr);
    // A null node must not match the null link that ends the chain.
    EXPECT_EQ(Remove(list, nullptr), nullptr);

    // b and d stay valid while other records come and go, because linking moves ownership and not
    // the records themselves.
    LevelRecord* b = AddHead(list, rec(2, 0));
    AddHead(list, rec(1, 0));
    LevelRecord* d = AddTail(list, rec(4, 0));
    // The masks are 1, 2, 4 at this point. The three inserts give 1, 2, 3, 4, then 0 in front,
    // then 5 at the end.
    Insert(list, rec(3, 0), b);        // behind b
    Insert(list, rec(0, 0), nullptr);  // null `after`: at the head
    Insert(list, rec(5, 0), d);        // behind the last: at the tail
    EXPECT_THAT(pairs(list), ::testing::ElementsAre(Pair{0, 0}, Pair{1, 0}, Pair{2, 0}, Pair{3, 0},
                                                    Pair{4, 0}, Pair{5, 0}));
    EXPECT_EQ(d->next->mask, 5);
    EXPECT_EQ(d->next->next, nullptr);

    EXPECT_EQ(RemHead(list)->mask, 0);
    EXPECT_EQ(RemTail(list)->mask, 5);
    // b sits in the middle, between masks 1 and 3, so this covers joining the neighbours; the
    // record must come out without the rest of the chain.
    Chain removed = Remove(list, b);
    EXPECT_EQ(removed.get(), b);
    EXPECT_EQ(removed->next, nullptr);
    // Remove takes a plain pointer, so a record that is not in the list remains owned by the test.
    Chain stranger = rec(9, 9);
    EXPECT_EQ(Remove(list, stranger.get()), nullptr);
    EXPECT_THAT(pairs(list), ::testing::ElementsAre(Pair{1, 0}, Pair{3, 0}, Pair{4, 0}));
    EXPECT_EQ(Find(list, 3, 0)->mask, 3);
    EXPECT_EQ(Find(list, 3, 1), nullptr);

    NewList(list);
    EXPECT_EQ(list, nullptr);
}

TEST_F(KeyTableTest, RemovingTheOnlyRecordLeavesAnEmptyChain) {
    Chain list;
    LevelRecord* only = Enqueue(list, rec(0x8E, 0));
    // The returned chain is a temporary that frees the record at the end of the statement; `only`
    // must not be used after it.
    EXPECT_NE(Remove(list, only), nullptr);
    EXPECT_EQ(list, nullptr);
}

TEST_F(KeyTableTest, CountingAndIndexing) {
    Chain list;
    // Enqueue sorts these to 0x8E, 0x88, 0x00, which are the positions the checks below use.
    for (int m : {0x88, 0x8E, 0x00}) Enqueue(list, rec(m, 0));
    EXPECT_EQ(count_levels(list), 3);
    EXPECT_EQ(count_levels(nullptr), 0);
    EXPECT_EQ(level_at(list, 0)->mask, 0x8E);
    EXPECT_EQ(level_at(list, 2)->mask, 0x00);
    // One past the end and one before the start.
    EXPECT_EQ(level_at(list, 3), nullptr);
    EXPECT_EQ(level_at(list, -1), nullptr);
    EXPECT_EQ(level_index(list, 0x88, 0), 1);
    EXPECT_EQ(level_index(list, 0x00, 0), 2);
    // No such record, which gives 0 just as a match at the head would.
    EXPECT_EQ(level_index(list, 0x8C, 4), 0);
}

TEST_F(KeyTableTest, MakeRecordCopiesAndCutsTheContent) {
    std::vector<uint8_t> long_content(300, 0x1E);
    Chain r = rec(0, 0, 0x1B, long_content);
    EXPECT_EQ(content_of(*r).size(), 240u);
    // 240 content bytes need a block of 241, with the zero byte at index 240.
    EXPECT_EQ(r->content[240], 0);
    // The zero at index 1 ends the content, so 0x1F is dropped.
    r = rec(0, 0, 0x1B, {0x1E, 0x00, 0x1F});
    EXPECT_EQ(content_of(*r).size(), 1u);
    r = rec(0, 0, 0x1B, {});
    // Empty content still has its block, while the reset below leaves none; content_of reads both
    // as empty.
    ASSERT_NE(r->content, nullptr);
    EXPECT_TRUE(content_of(*r).empty());
    r->content.reset();
    EXPECT_TRUE(content_of(*r).empty());
}

TEST_F(KeyTableTest, ProtectAndUnprotectAllKeys) {
    EXPECT_EQ(ProtectAllKeys(), 0);
    EXPECT_EQ(UnProtectAllKeys(), 0);
    // Neither call touches the flag, so marking the table as changed is left to the caller.
    EXPECT_EQ(modified, 0);
    Enqueue(belegungstext[3], rec(0x8E, 0, 0x01));
    // Already protected with 0x05, so protecting must leave it as it is. Unprotecting later clears
    // it too, as the earlier state is not remembered.
    Enqueue(belegungstext[3], rec(0x8E, 2, 0x05));
    // The highest key number, to show that the loop reaches the end of the table.
    Enqueue(belegungstext[141], rec(0, 0, 0x1B));
    EXPECT_EQ(ProtectAllKeys(), 1);
    EXPECT_EQ(level_at(belegungstext[3], 0)->attributes, 0x05);
    EXPECT_EQ(level_at(belegungstext[3], 1)->attributes, 0x05);
    // 0x1B with the protection bit 0x04 added; the other bits must survive.
    EXPECT_EQ(belegungstext[141]->attributes, 0x1F);
    EXPECT_EQ(UnProtectAllKeys(), 1);
    EXPECT_EQ(level_at(belegungstext[3], 0)->attributes, 0x01);
    EXPECT_EQ(belegungstext[141]->attributes, 0x1B);
}

TEST_F(KeyTableTest, DupAllLevelsCopiesRecordsAndContents) {
    EXPECT_EQ(DupAllLevels(nullptr), nullptr);
    Chain list;
    Enqueue(list, rec(0x8E, 2, 0x01, {0x2A, 0x1E}));
    Enqueue(list, rec(0x00, 0, 0x19, {0x1E}));
    // Descending order puts (0x8E, 2) first, so this is the (0, 0) record.
    list->next->content.reset();  // a level without content stays without
    Chain copy = DupAllLevels(list);
    ASSERT_EQ(count_levels(copy), 2);
    // The copy needs blocks of its own, as each record frees its content.
    EXPECT_NE(copy->content.get(), list->content.get());
    EXPECT_THAT(content_of(*copy), ::testing::ElementsAre(0x2A, 0x1E));
    EXPECT_EQ(copy->attributes, 0x01);
    EXPECT_EQ(copy->next->content, nullptr);
    EXPECT_EQ(copy->next->attributes, 0x19);
}

TEST_F(KeyTableTest, CheckExpertMode) {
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
        // Mask, value and attributes identify the failing case, in hexadecimal as in the table
        // above.
        EXPECT_EQ(Check_Expert_Mode(r.get()), c.expert)
            << std::hex << c.mask << "/" << c.value << " " << c.attributes;
    }
}

TEST_F(KeyTableTest, AlphanumericBlock) {
    // Fills an inclusive range of keys with one record each; the check looks only at whether a key
    // has a chain.
    auto assign = [](int first, int last) {
        for (int k = first; k <= last; ++k) Enqueue(belegungstext[k], rec(0, 0, 0x1B));
    };
    matrix_size = 3;  // Dogwood: keys 0-65 without 5, 20, 35, 50
    assign(0, 65);
    // Empties just the keys that Dogwood leaves untested, so the block still counts as complete.
    for (int k : {5, 20, 35, 50}) belegungstext[k].reset();
    EXPECT_EQ(Alphafeld_definiert(), 1);
    // Key 64 lies inside the block and is not one of the exceptions, so a single gap is enough to
    // fail.
    belegungstext[64].reset();
    EXPECT_EQ(Alphafeld_definiert(), 0);

    matrix_size = 1;  // Birch has no alphanumeric block
    // Even an empty table passes when the model has no keys to check.
    Clear_Table();
    EXPECT_EQ(Alphafeld_definiert(), 1);

    matrix_size = 2;  // Cedar: keys 0-61
    assign(0, 61);
    EXPECT_EQ(Alphafeld_definiert(), 1);
    // Dogwood may leave key 5 empty, but Cedar has no exceptions.
    belegungstext[5].reset();
    EXPECT_EQ(Alphafeld_definiert(), 0);
    // Key 5 is still empty here, so the result comes from the model's zero block size alone.
    matrix_size = 7;  // Hazel shares Dogwood's keys but has no block to complete
    EXPECT_EQ(Alphafeld_definiert(), 1);
}

TEST_F(KeyTableTest, CopyAndSwapKeys) {
    Enqueue(belegungstext[1], rec(0x8E, 0, 0x01, {0x10}));
    Enqueue(belegungstext[2], rec(0x8E, 2, 0x01, {0x20}));
    Enqueue(belegungstext[2], rec(0x00, 0, 0x19, {0x21}));
    // Kept to tell a moved record from a copied one by its address.
    const LevelRecord* one = belegungstext[1].get();

    // Both calls must keep the very same record, not replace it with an equal one.
    swap_keys(1, 1);
    copy_key(1, 1);
    EXPECT_EQ(belegungstext[1].get(), one);

    swap_keys(1, 2);
    // Swapping hands over the chain itself, so the address goes with it.
    EXPECT_EQ(belegungstext[2].get(), one);
    EXPECT_EQ(count_levels(belegungstext[1]), 2);

    EXPECT_EQ(copy_key(1, 2), 1);  // the destination's chain is replaced by a copy
    ASSERT_EQ(count_levels(belegungstext[2]), 2);
    EXPECT_NE(belegungstext[2].get(), belegungstext[1].get());
    EXPECT_THAT(content_of(*belegungstext[2]->next), ::testing::ElementsAre(0x21));

    // Duplicating a null chain gives null; moving that into key 1 frees its old records.
    copy_key(5, 1);  // copying an unassigned key unassigns the destination
    EXPECT_EQ(belegungstext[1], nullptr);
}

TEST_F(KeyTableTest, ClearTableUnassignsEveryKeyAndFreesLongChains) {
    // 256 values times 52 masks (0 to 255 in steps of 5) make 13312 records on one key, a depth
    // that freeing by recursion would have to nest. AddHead avoids a search for each insertion.
    for (int v = 0; v < 256; ++v) {
        for (int m = 0; m < 256; m += 5) AddHead(belegungstext[0], rec(m, v));
    }
    Enqueue(belegungstext[141], rec(0, 0));
    Clear_Table();
    for (const Chain& head : belegungstext) EXPECT_EQ(head, nullptr);
}

}  // namespace
