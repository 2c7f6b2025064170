#include "svg/key_legends.h"

#include <gtest/gtest.h>

#include "core/image_layout.h"
#include "core/settings.h"

using namespace core;

namespace {

using table::Record;

// A Birch table on US with one key's records.
table::Snapshot with_key(std::vector<Record> records) {
    table::Snapshot t;
    t.model = 1;
    t.keys[0] = std::move(records);
    return t;
}

const std::vector<uint8_t> kA = {0x1E, 0x9E}, kB = {0x30, 0xB0}, kC = {0x2E, 0xAE},
                           kF1 = {0x3B, 0xBB};

TEST(KeyLegends, EachLevelInItsPlace) {
    const svg::KeyLegends k = svg::key_legends(with_key({
                                                   {0x8E, 0x08, 0, kF1},    // Alt
                                                   {0x8E, 0x04, 0, kC},     // Ctrl
                                                   {0x8E, 0x02, 0, kB},     // Shift
                                                   {0x8E, 0x00, 0x02, kA},  // normal, repeats
                                               }),
                                               0);
    EXPECT_TRUE(k.assigned);
    EXPECT_EQ(k.normal, "a");
    EXPECT_EQ(k.shift, "B");  // as the key dialog shows a Shift level
    EXPECT_EQ(k.ctrl, "{Ctrl+c}");
    // Without the Alt strokes the conversion puts in, the key dialog shows the bytes.
    EXPECT_EQ(k.alt, "{\\x3B}{\\xBB}");
    EXPECT_TRUE(k.typematic);
    EXPECT_FALSE(k.make_break);
    EXPECT_FALSE(k.key_led);
    ASSERT_EQ(k.levels.size(), 4u);
    EXPECT_EQ(k.levels[0], "Alt: " + k.alt);
    EXPECT_EQ(k.levels[3], "normal: a");
}

TEST(KeyLegends, PlainLevelsWinOverLockAndReleaseLevels) {
    // A release level is never a legend; a level that needs Num Lock on yields to one that
    // needs no lock, and is the legend only when there is none.
    const svg::KeyLegends k = svg::key_legends(with_key({
                                                   {0xA6, 0xA0, 0, kF1},  // release with Num Lock
                                                   {0xA6, 0x20, 0, kB},   // Num Lock on
                                                   {0x00, 0x00, image::kAttrStandardKey, kA},
                                               }),
                                               0);
    EXPECT_EQ(k.normal, "a");
    EXPECT_TRUE(k.make_break);
    EXPECT_EQ(k.levels[0], "Num Lock release: {F1}");
    EXPECT_EQ(k.levels[2], "any level: a");
    const svg::KeyLegends lock_only = svg::key_legends(with_key({{0xA6, 0x20, 0, kB}}), 0);
    EXPECT_EQ(lock_only.normal, "b");
    const svg::KeyLegends led = svg::key_legends(with_key({{0x8F, 0x03, 0, kB}}), 0);
    EXPECT_EQ(led.shift, "B");
    EXPECT_TRUE(led.key_led);
    EXPECT_EQ(led.levels[0], "Shift+LED: B");
    EXPECT_FALSE(svg::key_legends(with_key({}), 0).assigned);
}

TEST(KeyLegends, TextsInTheTablesLanguageAndTheCallersKept) {
    // On GR the content acute, e shows as e acute; characters contents show as characters.
    table::Snapshot t = with_key({{0x8E, 0x00, 0, {0x0D, 0x8D, 0x12, 0x92}}});
    t.language = 1;
    t.keys[1] = {{0x8E, 0x00, image::kAttrCharacters, {'<', 0xE1, '&'}}};
    language = 0;
    shift_lock = 1;
    EXPECT_EQ(svg::key_legends(t, 0).normal, "\xC3\xA9");
    EXPECT_EQ(svg::key_legends(t, 1).normal, "<\xC3\x9F&");
    EXPECT_EQ(language, 0);
    EXPECT_EQ(shift_lock, 1);
    EXPECT_EQ(svg::language_text(t), "GR, caps lock");
}

TEST(KeyLegends, HotKeys) {
    table::Snapshot t;
    t.hotkeys = {0x00, 0x04, 0x3B, 0x04, 0x04, 0x3B};
    EXPECT_EQ(svg::hotkey_text(t, 0), "{F1}");
    EXPECT_EQ(svg::hotkey_text(t, 1), "Ctrl {F1}");
    t.hotkeys[5] = 0;
    EXPECT_EQ(svg::hotkey_text(t, 1), "none");
}

}  // namespace
