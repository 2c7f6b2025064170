// Storing dialog levels in a key's chain: replacing, inserting in order, deleting.
#include "editor/keys/level_store.h"

#include <vector>

#include "testing/editor_fixture.h"

using namespace core;

using namespace editor;

namespace editor_test {
namespace {

using LevelStoreTest = EditorTest;

StoredLevel level(uint8_t mask, uint8_t value, std::vector<uint8_t> content) {
    StoredLevel s;
    s.mask = mask;
    s.value = value;
    if (content.empty()) {
        s.remove = true;
    } else {
        s.record = make_record(mask, value, 0x01, content);
    }
    return s;
}

TEST_F(LevelStoreTest, EmptyLevelOnAnUnassignedKeyLeavesItUnassigned) {
    const StoreResult r = store_level(5, level(0x8E, 0x00, {}), 0);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(key_assignments[5], nullptr);
    EXPECT_EQ(r.place, 0);
}

TEST_F(LevelStoreTest, ReplacesTheLevelOfTheSameMaskAndValueAndShowsItsNewPlace) {
    store_level(3, level(0x00, 0x00, {0x1E}), 0);
    store_level(3, level(0x8E, 0x02, {0x30}), 0);
    EXPECT_EQ(count_levels(key_assignments[3]), 2);
    StoreResult r = store_level(3, level(0x8E, 0x02, {0x31}), 1);
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(count_levels(key_assignments[3]), 2);
    EXPECT_EQ(r.place, 0);  // 8E/02 sorts before 00/00
    EXPECT_EQ(key_assignments[3]->content[0], 0x31);
    // The same record again changes nothing.
    r = store_level(3, level(0x8E, 0x02, {0x31}), 0);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(r.place, 0);
}

TEST_F(LevelStoreTest, EmptyingALevelDeletesItAndShowsTheSamePlaceOrTheLast) {
    store_level(7, level(0x8E, 0x00, {0x1E}), 0);
    store_level(7, level(0x8E, 0x02, {0x30}), 0);
    store_level(7, level(0x00, 0x00, {0x1F}), 0);
    // Chain 8E/02, 8E/00, 00/00: deleting the middle shows the one now at place 1.
    StoreResult r = store_level(7, level(0x8E, 0x00, {}), 1);
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(r.place, 1);
    EXPECT_EQ(key_assignments[7]->next->mask, 0x00);
    // Deleting the last one shows the new last one.
    r = store_level(7, level(0x00, 0x00, {}), 1);
    EXPECT_EQ(r.place, 0);
    // Deleting the only level leaves the key unassigned ("New level").
    r = store_level(7, level(0x8E, 0x02, {}), 0);
    EXPECT_EQ(key_assignments[7], nullptr);
    EXPECT_EQ(r.place, 0);
    // Nothing stored for a refused text.
    StoredLevel refused = level(0x8E, 0x00, {0x1E});
    refused.record.reset();
    refused.too_long = true;
    EXPECT_FALSE(store_level(7, std::move(refused), 0).changed);
    EXPECT_EQ(key_assignments[7], nullptr);
}

}  // namespace
}  // namespace editor_test
