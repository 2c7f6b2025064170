// Position names of every keyboard type: names to key numbers and back, and the last model.
#include "core/key_position.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Converts up to the zero byte, so EXPECT_EQ compares text rather than pointers and a missing key
// gives "".
std::string name(int type, int key) {
    return keypos::name_of(type, key).data();
}

TEST(KeyPositionTest, NamesAndNumbersOfEachType) {
    struct Case {
        int type;
        const char* name;
        int key;  // -1: no key there
    };
    // Numbers within a row can jump: on type 2, A05 is key 4 but A06 is key 77, so a key number is
    // not simply a row start plus the column.
    const Case cases[] = {
        {0, "A12", 11},  {0, "A13", -1},  {0, "G12", 107}, {0, "H01", -1},  // ALD
        {1, "H16", 127}, {1, "B01", 16},                                    // BIR
        {2, "A05", 4},   {2, "A06", 77},  {2, "A13", 84},  {2, "A14", -1},  // CED
        {2, "B15", 85},  {2, "E16", 109}, {2, "F23", 124}, {2, "G01", -1},
        {3, "A06", 5},   {3, "A07", -1},  {3, "B01", 6},   {3, "H16", 114},  // DOG
        {4, "B01", 17},  {4, "G17", 118},                                    // ELM
        {5, "E16", 79},  {5, "F01", -1},                                     // FIR
        {7, "E16", 66},                                                      // HAZ
        {8, "A05", 4},   {8, "A06", -1},  {8, "B01", 16},  {8, "G05", 100},  // IVY
        {9, "E05", 68},  {9, "F01", -1},                                     // MAP
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.name);
        // Skips the row letter; std::stoi reads "05" as decimal 5 despite the leading zero.
        EXPECT_EQ(keypos::key_at(c.type, c.name[0], std::stoi(c.name + 1)), c.key);
        // A case without a key has no number to turn back into a name.
        if (c.key >= 0) {
            EXPECT_EQ(name(c.type, c.key), c.name);
        }
    }
    // One past the last type, and a column below the 1-based range.
    EXPECT_EQ(keypos::key_at(10, 'A', 1), -1);
    EXPECT_EQ(keypos::key_at(1, 'A', 0), -1);
}

TEST(KeyPositionTest, EveryNameLeadsBackToItsKey) {
    // Expected number of named keys per type. The round trip passes over empty names, so only this
    // count notices a name that has gone missing.
    const int keys_of_type[keypos::kTypeCount] = {84, 128, 125, 115, 119, 80, 128, 115, 35, 25};
    for (int type = 0; type < keypos::kTypeCount; ++type) {
        int named = 0;
        for (int key = 0; key < 128; ++key) {
            const std::string n = name(type, key);
            if (n.empty()) continue;
            ++named;
            EXPECT_EQ(keypos::key_at(type, n[0], std::stoi(n.substr(1))), key) << type << " " << n;
        }
        EXPECT_EQ(named, keys_of_type[type]) << type;
        // The first and last module strings carry the same names on every type.
        EXPECT_EQ(name(type, 128), "M1H");
        EXPECT_EQ(name(type, 141), "KLT");
    }
    EXPECT_EQ(keypos::module_key("FRT"), 139);
    // The beginning of a name such as "M1H" is not accepted for the whole.
    EXPECT_EQ(keypos::module_key("M1"), -1);
    EXPECT_EQ(name(1, 142), "");
    EXPECT_EQ(name(1, -1), "");
}

TEST(KeyPositionTest, LastModelUsesTheHazelNames) {
    EXPECT_EQ(keypos::type_of_model(9), keypos::kTypeHazel);
    for (int model = 0; model < 9; ++model) EXPECT_EQ(keypos::type_of_model(model), model);
}

}  // namespace
