// Key dialog values: records into the dialog and back, the Defaults menu, the input modes and
// the contents that must survive the dialog unchanged.
#include "editor/keys/level_form.h"

#include <string>
#include <vector>

#include "editor/keys/hex_content.h"
#include "keytext/layout.h"
#include "testing/editor_fixture.h"

using namespace core;

using namespace editor;

namespace editor_test {
namespace {

using LevelFormTest = EditorTest;
using Bytes = std::vector<uint8_t>;

Bytes bytes_of(const LevelRecord& r) {
    auto c = content_of(r);
    return {c.begin(), c.end()};
}

Chain record(uint8_t mask, uint8_t value, uint8_t attributes, const Bytes& content) {
    return make_record(mask, value, attributes, content);
}

// Stores the dialog as it was filled from `r`, with the assignment replaced when `text` is given.
StoredLevel store(const LevelRecord& r, bool expert, const char* text = nullptr) {
    LevelForm form;
    form_from_record(form, r);
    if (text) std::snprintf(form.assignment, sizeof form.assignment, "%s", text);
    return record_from_form(form, expert, &r);
}

TEST_F(LevelFormTest, HexTextBothWays) {
    EXPECT_EQ(bin2hex(Bytes{0x1D, 0x38}), "1D 38 ");
    EXPECT_EQ(bin2hex(Bytes{}), "00");
    struct Case {
        const char* text;
        Bytes bytes;
    } cases[] = {
        {"1D 38 ", {0x1D, 0x38}}, {"1d38", {0x1D, 0x38}},     {"1 D", {0x01, 0x0D}},
        {"123", {0x12, 0x03}},    {"  E0 1D ", {0xE0, 0x1D}}, {"00", {}},
        {"1D 00 38", {0x1D}},     {"1D xy", {0x1D}},
    };
    for (const Case& c : cases) {
        std::array<uint8_t, 241> out{};
        const int n = hex2bin(out, c.text);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + n), c.bytes) << c.text;
        EXPECT_EQ(out[n], 0) << c.text;
    }
    // The buffer's last byte is the terminator.
    std::array<uint8_t, 3> small{};
    EXPECT_EQ(hex2bin(small, "01 02 03"), 2);
    EXPECT_EQ(small[2], 0);
}

TEST_F(LevelFormTest, SimpleRadioAndTicksFromRecords) {
    struct Case {
        uint8_t mask, value, attributes;
        char radio;
    } cases[] = {
        {0x8E, 0x00, 0x00, '1'}, {0x8E, 0x02, 0x00, '2'}, {0x8C, 0x04, 0x00, '3'},
        {0x88, 0x08, 0x20, '4'}, {0x00, 0x00, 0x18, '5'}, {0x8A, 0x08, 0x00, '1'},
    };
    for (const Case& c : cases) {
        LevelForm form;
        form_from_record(form, *record(c.mask, c.value, c.attributes, {0x1E}));
        EXPECT_EQ(form.radio[0], c.radio) << int(c.mask);
    }
    // 88/08 with Slow output: the simple form, radio 4, Slow output ticked; 8A/08 needs the
    // expert form.
    const Chain alt = record(0x88, 0x08, 0x20, {0x1E});
    EXPECT_EQ(check_expert_mode(alt.get()), 0);
    LevelForm form;
    form_from_record(form, *alt);
    EXPECT_TRUE(form.tick(3));
    EXPECT_FALSE(form.tick(0));
    const Chain odd = record(0x8A, 0x08, 0x00, {0x1E});
    EXPECT_EQ(check_expert_mode(odd.get()), 1);
}

TEST_F(LevelFormTest, SelectorsAndTicksGiveTheRecordBack) {
    // Every bit in each of its three states, Restore inverted.
    const Chain r = record(0xE7, 0xA2, 0x2D, {0x1E, 0x9E});
    LevelForm form;
    form_from_record(form, *r);
    EXPECT_EQ(form.selector(0), kSelSet);     // Shift
    EXPECT_EQ(form.selector(1), kSelClear);   // Ctrl
    EXPECT_EQ(form.selector(2), kSelIgnore);  // Alt
    EXPECT_EQ(form.selector(6), kSelClear);   // KeyLed
    EXPECT_EQ(form.selector(7), kSelSet);     // Key: break
    EXPECT_TRUE(form.tick(kTickRestore));     // 0x10 clear: Restore on
    const FormLevel level = level_from_form(form, true);
    EXPECT_EQ(level.mask, 0xE7);
    EXPECT_EQ(level.value, 0xA2);
    EXPECT_EQ(level.attributes, 0x2D);
}

TEST_F(LevelFormTest, SimpleFormLevels) {
    LevelForm form;
    form.set_tick(0, true);
    form.set_tick(1, true);
    form.radio[0] = '5';
    FormLevel l = level_from_form(form, false);
    EXPECT_EQ(l.mask, 0);
    EXPECT_EQ(l.value, 0);
    EXPECT_EQ(l.attributes, 0x18 | 0x01 | 0x02);
    form.radio[0] = '3';
    form.set_tick(4, true);  // MakeBreak does not exist in the simple form
    l = level_from_form(form, false);
    EXPECT_EQ(l.mask, 0x8C);
    EXPECT_EQ(l.value, 0x04);
    EXPECT_EQ(l.attributes, 0x03);
}

TEST_F(LevelFormTest, NewLevelsFollowTheDefaultsMenu) {
    struct Case {
        char level;
        const char* ticks;  // Keyclick, Repeat, Protect, Slow output, MakeBreak, Restore
        uint8_t mask, value, attributes;
    } cases[] = {
        {'1', "X    X", 0x8E, 0x00, 0x01}, {'2', "XX X  ", 0x8E, 0x02, 0x23 | 0x10},
        {'3', "  X  X", 0x8C, 0x04, 0x04}, {'4', "      ", 0x88, 0x08, 0x10},
        {'5', "X    X", 0x00, 0x00, 0x19},  // MakeBreak on, Restore off whatever the ticks say
    };
    for (const Case& c : cases) {
        defaults_info[0] = static_cast<uint8_t>(c.level);
        for (int i = 0; i < 6; ++i) defaults_info[1 + i] = static_cast<uint8_t>(c.ticks[i]);
        LevelForm form;
        form_for_new_level(form, true);
        const FormLevel l = level_from_form(form, true);
        EXPECT_EQ(l.mask, c.mask) << c.level;
        EXPECT_EQ(l.value, c.value) << c.level;
        EXPECT_EQ(l.attributes, c.attributes) << c.level;
        EXPECT_EQ(form.assignment_text(), "");
    }
    // The Special level keeps the level last shown.
    LevelForm form;
    form_from_record(form, *record(0x8A, 0x0A, 0x00, {0x1E}));
    defaults_info[0] = '6';
    form_for_new_level(form, true);
    EXPECT_EQ(level_from_form(form, true).mask, 0x8A);
    EXPECT_EQ(level_from_form(form, true).value, 0x0A);
}

TEST_F(LevelFormTest, InputModesShowAndStore) {
    const Chain scan_chain = record(0x8E, 0x00, 0x01, {0x1D, 0x38});
    const LevelRecord& scan = *scan_chain;
    input_mode = kModeHex;
    LevelForm form;
    form_from_record(form, scan);
    EXPECT_EQ(form.assignment_text(), "1D 38");
    StoredLevel s = store(scan, false, "1e 9e");
    EXPECT_EQ(bytes_of(*s.record), (Bytes{0x1E, 0x9E}));
    EXPECT_EQ(s.record->attributes & 0x40, 0);

    input_mode = kModeNames;
    s = store(scan, false, "{Ctrl+c}");
    EXPECT_EQ(bytes_of(*s.record), (Bytes{0x1D, 0x2E, 0xAE, 0x9D}));

    // Characters: typed with the ASCII names, stored with attribute 0x40, and always shown as
    // characters whatever the input mode.
    input_mode = kModeChars;
    s = store(scan, false, "{CTRL+A}x{CR}");
    EXPECT_EQ(bytes_of(*s.record), (Bytes{0x01, 0x78, 0x0D}));
    EXPECT_EQ(s.record->attributes & 0x40, 0x40);
    input_mode = kModeNames;
    form_from_record(form, *s.record);
    EXPECT_EQ(form.assignment_text(), "{Ctrl+A}x{CR}");

    // An empty assignment removes the level.
    s = store(scan, false, "");
    EXPECT_TRUE(s.remove);
    EXPECT_EQ(s.record, nullptr);
}

TEST_F(LevelFormTest, FullLengthContentIsStoredWhole) {
    const Chain rc = record(0x8E, 0x00, 0x00, {0x1E, 0x9E});
    const LevelRecord& r = *rc;
    const std::string text(120, 'a');  // 240 bytes
    StoredLevel s = store(r, false, text.c_str());
    ASSERT_NE(s.record, nullptr);
    EXPECT_EQ(content_of(*s.record).size(), 240u);
    EXPECT_EQ(content_of(*s.record)[239], 0x9E);
    // One character more than a key holds is refused, not cut.
    s = store(r, false, (text + "a").c_str());
    EXPECT_TRUE(s.too_long);
    EXPECT_EQ(s.record, nullptr);
}

TEST_F(LevelFormTest, KeyLedIsALevelBitNotAHeldShift) {
    // KeyLed on, everything else ignored: "a" is typed as it stands.
    LevelForm form;
    for (int i = 0; i < kSelectorCount; ++i) form.set_selector(i, kSelIgnore);
    form.set_selector(6, kSelSet);
    form.set_assignment("");
    std::snprintf(form.assignment, sizeof form.assignment, "a");
    StoredLevel s = record_from_form(form, true, nullptr);
    ASSERT_NE(s.record, nullptr);
    EXPECT_EQ(s.record->mask, 0x01);
    EXPECT_EQ(s.record->value, 0x01);
    EXPECT_EQ(bytes_of(*s.record), (Bytes{0x1E, 0x9E}));
    // And the level shows its content as typed.
    LevelForm shown;
    form_from_record(shown, *s.record);
    EXPECT_EQ(shown.assignment_text(), "a");
}

TEST_F(LevelFormTest, UnchangedAssignmentKeepsTheContent) {
    // A Shift-level dead key (GR: Shift + 0D is the grave accent) reads "{Shift}", which would
    // type a Shift stroke; as a make-only level it would type nothing at all.
    language = keytext::GR;
    shift_lock = 1;
    for (uint8_t attributes : {0x01, 0x09}) {
        const Chain dead = record(0x8E, 0x02, attributes, {0x0D, 0x8D});
        StoredLevel s = store(*dead, true);
        ASSERT_NE(s.record, nullptr);
        EXPECT_EQ(bytes_of(*s.record), (Bytes{0x0D, 0x8D})) << int(attributes);
        EXPECT_FALSE(s.remove);
    }
    // A content longer than its hexadecimal text can show.
    language = keytext::US;
    input_mode = kModeHex;
    Bytes long_content;
    for (int i = 0; i < 100; ++i) long_content.push_back(static_cast<uint8_t>(0x10 + i % 0x40));
    const Chain big = record(0x8E, 0x00, 0x00, long_content);
    StoredLevel s = store(*big, false);
    EXPECT_EQ(bytes_of(*s.record), long_content);
    // Scan codes shown as characters stay scan codes when they are not edited.
    input_mode = kModeChars;
    const Chain scan = record(0x8E, 0x00, 0x01, {0xFE, 0xFF});
    s = store(*scan, false);
    EXPECT_EQ(bytes_of(*s.record), (Bytes{0xFE, 0xFF}));
    EXPECT_EQ(s.record->attributes, 0x01);
    // A level without content stays a level without content.
    LevelRecord empty;
    empty.mask = 0x8E;
    empty.attributes = 0x01;
    s = store(empty, false);
    ASSERT_NE(s.record, nullptr);
    EXPECT_EQ(s.record->content, nullptr);
    EXPECT_FALSE(s.remove);
}

}  // namespace
}  // namespace editor_test
