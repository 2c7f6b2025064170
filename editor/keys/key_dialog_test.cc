// The Edit Key dialog on a headless console: the forms, the level line, paging and storing.
#include "editor/keys/key_dialog.h"

#include <array>
#include <string>
#include <vector>

#include "core/settings.h"
#include "editor/keys/key_editor.h"
#include "editor/keys/level_form.h"
#include "testing/editor_fixture.h"
#include "tui/frame.h"

using namespace core;

using namespace editor;

namespace editor_test {
namespace {

class KeyDialogTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        use_dialog_keys();
    }
    void add(int key, uint8_t mask, uint8_t value, uint8_t attributes,
             std::vector<uint8_t> content) {
        chain_enqueue(key_assignments[key], make_record(mask, value, attributes, content));
    }
    // The screen row of the last snapshot that holds `text`, or "".
    std::string row_with(const std::string& text, size_t snapshot = 0) const {
        for (const std::string& row : con.snapshots().at(snapshot)) {
            if (row.find(text) != std::string::npos) return row;
        }
        return "";
    }
};

TEST_F(KeyDialogTest, ShowsEachLevelAndPagesThroughThem) {
    add(0, 0x8E, 0x00, 0x01, {0x1E, 0x9E});
    add(0, 0x8E, 0x02, 0x01, {0x30, 0xB0});
    con.snapshot();
    con.key(kPgDn);
    con.snapshot();
    con.key(kPgDn);
    con.snapshot();
    con.key(kPgUp);
    con.snapshot();
    con.key(kEsc);
    EXPECT_EQ(edit_key(0), tui::kKeyEsc);
    EXPECT_NE(row_with("Level 1 of 2", 0), "");
    EXPECT_NE(row_with("Assignment:", 0).find("B"), std::string::npos);
    EXPECT_NE(row_with("Level 2 of 2", 1), "");
    EXPECT_NE(row_with("New level of 2", 2), "");
    EXPECT_NE(row_with("Level 2 of 2", 3), "");
    EXPECT_EQ(tui::top_frame, 0);
}

constexpr uint16_t kCtrlY = 0x1519, kCtrlPgDn = 0x7600, kAltS = 0x1F00, kAltD = 0x2000;
constexpr uint16_t kAltK = 0x2500;
std::vector<uint8_t> content(int key, int place = 0) {
    const LevelRecord* r = level_at(key_assignments[key], place);
    if (!r) return {};
    auto c = content_of(*r);
    return {c.begin(), c.end()};
}

TEST_F(KeyDialogTest, StoresAShiftLevelAndShowsItsPlace) {
    type("ab");
    con.key(kAltS);  // 2. SHIFT level
    con.key(kEnter);
    con.snapshot();
    con.key(kEsc);
    edit_key(0);
    ASSERT_EQ(count_levels(key_assignments[0]), 1);
    EXPECT_EQ(key_assignments[0]->mask, 0x8E);
    EXPECT_EQ(key_assignments[0]->value, 0x02);
    // On the Shift level the letters are typed under the held Shift.
    EXPECT_EQ(content(0), (std::vector<uint8_t>{0x1E, 0x9E, 0x30, 0xB0}));
    EXPECT_EQ(modified, 1);
    EXPECT_NE(row_with("Level 1 of 1"), "");
    EXPECT_NE(row_with("Keyposition   A01"), "");

    // A second SHIFT level replaces it; a NORMAL one comes after it.
    modified = 0;
    add(0, 0x8E, 0x00, 0x01, {0x1F, 0x9F});
    con.key(kPgDn);  // to the NORMAL level, place 2
    con.key(kCtrlY);
    type("x");
    con.key(kAltS);
    con.key(kEnter);  // stored as SHIFT: replaces place 1 and shows it
    con.snapshot();
    con.key(kEsc);
    edit_key(0);
    ASSERT_EQ(count_levels(key_assignments[0]), 2);
    EXPECT_EQ(content(0), (std::vector<uint8_t>{0x2D, 0xAD}));
    EXPECT_EQ(content(0, 1), (std::vector<uint8_t>{0x1F, 0x9F}));
    EXPECT_NE(row_with("Level 1 of 2", 1), "");
}

TEST_F(KeyDialogTest, EmptyAssignmentsDeleteLevelsAndLeaveUnassignedKeysAlone) {
    con.key(kEnter);
    con.snapshot();
    con.key(kEsc);
    edit_key(5);
    EXPECT_EQ(key_assignments[5], nullptr);
    EXPECT_EQ(modified, 0);
    EXPECT_NE(row_with("New level"), "");

    add(6, 0x8E, 0x00, 0x01, {0x1E, 0x9E});
    undo_note_saved();  // the level is in the file
    con.key(kCtrlY);
    con.key(kEnter);
    con.snapshot();
    con.key(kEsc);
    edit_key(6);
    EXPECT_EQ(key_assignments[6], nullptr);
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(row_with("New level of"), "");
    EXPECT_NE(row_with("New level", 1), "");
}

TEST_F(KeyDialogTest, ThePositionFieldMovesToAnotherKeyBeforeAnythingIsStored) {
    add(0, 0x8E, 0x00, 0x01, {0x1E, 0x9E});
    add(1, 0x8E, 0x02, 0x01, {0x30, 0xB0});
    // PgDn with another name shows that key's first level.
    con.key(kTab);
    con.key(kCtrlY);
    type("A02");
    con.key(kPgDn);
    con.snapshot();
    // Enter with a third name shows that key and stores nothing: A03 has no levels.
    con.key(kCtrlY);  // the cursor stays on the position field
    type("A03");
    con.key(kEnter);
    con.snapshot();
    // A name that names no key leaves without storing.
    con.key(kCtrlY);
    type("Z99");
    con.key(kEnter);
    EXPECT_EQ(edit_key(0), tui::kKeyEnter);
    EXPECT_NE(row_with("Keyposition   A02", 0), "");
    EXPECT_NE(row_with("Level 1 of 1", 0), "");
    EXPECT_NE(row_with("Keyposition   A03", 1), "");
    EXPECT_NE(row_with("New level", 1), "");
    EXPECT_EQ(key_assignments[2], nullptr);
    EXPECT_EQ(count_levels(key_assignments[1]), 1);
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(tui::top_frame, 0);
}

// Every field of the Edit Key dialog, typed into and left by each key: the dialog shows the
// value it took, and the Enter after it stores exactly what it shows.
TEST_F(KeyDialogTest, EachFieldLeftByEachKeyShowsAndStoresWhatWasTyped) {
    constexpr uint16_t kShiftTab = 0x0F00, kAltL = 0x2600, kAltI = 0x1700;
    struct Field {
        const char* name;
        std::vector<uint16_t> typed;  // from the assignment field, where the dialog starts
        const char* shown;            // a text the screen shows after the field was left
        // The levels of A01 and A02 stored by the Enter after it: mask, value, attributes,
        // first content byte of each.
        std::vector<std::array<int, 4>> a01, a02;
    };
    const uint16_t x = 'x';
    const std::vector<Field> fields = {
        {"assignment",
         {kCtrlY, x},
         "Assignment:   x",
         {{0x8E, 0x00, 0x01, 0x2D}},
         {{0x8E, 0x02, 0x01, 0x30}}},
        {"position",
         {kAltK, kCtrlY, 'A', '0', '2'},
         "Keyposition   A02",
         {{0x8E, 0x00, 0x01, 0x1E}},
         {{0x8E, 0x02, 0x01, 0x30}}},
        {"keyclick",
         {kAltL},
         "[ ] Keyclick",
         {{0x8E, 0x00, 0x00, 0x1E}},
         {{0x8E, 0x02, 0x01, 0x30}}},
        {"level",
         {kAltS},
         "(\x07) 2. SHIFT level",
         {{0x8E, 0x02, 0x01, 0x1E}, {0x8E, 0x00, 0x01, 0x1E}},
         {{0x8E, 0x02, 0x01, 0x30}}},
    };
    const std::vector<std::pair<const char*, uint16_t>> leaving = {
        {"Tab", kTab}, {"Shift+Tab", kShiftTab}, {"Down", kDown},
        {"Up", kUp},   {"Enter", kEnter},        {"Alt+I", kAltI}};
    auto levels = [](int key) {
        std::vector<std::array<int, 4>> out;
        for (const LevelRecord* r = key_assignments[key].get(); r; r = r->next.get()) {
            const auto c = content_of(*r);
            out.push_back({r->mask, r->value, r->attributes, c.empty() ? -1 : c[0]});
        }
        return out;
    };
    for (const Field& f : fields) {
        for (const auto& [leave_name, leave] : leaving) {
            SCOPED_TRACE(std::string(f.name) + " left by " + leave_name);
            clear_table();
            add(0, 0x8E, 0x00, 0x01, {0x1E, 0x9E});
            add(1, 0x8E, 0x02, 0x01, {0x30, 0xB0});
            const size_t shot = con.snapshots().size();
            for (uint16_t k : f.typed) con.key(k);
            con.key(leave);
            con.snapshot();
            con.key(kEnter);
            con.key(kEsc);
            edit_key(0);
            EXPECT_NE(row_with(f.shown, shot), "");
            EXPECT_EQ(levels(0), f.a01);
            EXPECT_EQ(levels(1), f.a02);
        }
    }
}

TEST_F(KeyDialogTest, StandardKeyInTheSimpleForm) {
    type("a");
    con.key(kAltK);   // Keyclick (on by default: off)
    con.key(0x1300);  // Alt-R: Autorepeat
    con.key(kAltD);   // 5. Standard key
    con.key(kEnter);
    con.key(kEsc);
    defaults_info[1] = ' ';
    edit_key(0);
    ASSERT_NE(key_assignments[0], nullptr);
    EXPECT_EQ(key_assignments[0]->mask, 0);
    EXPECT_EQ(key_assignments[0]->value, 0);
    EXPECT_EQ(key_assignments[0]->attributes, 0x18 | 0x02);
}

TEST_F(KeyDialogTest, ExpertLevelsOpenTheExpertFormAndEnterKeepsTheirBytes) {
    // 8A/08 (Alt with Shift off) cannot be shown in the simple form.
    language = 1;  // GR, shift lock
    shift_lock = 1;
    add(0, 0x8A, 0x08, 0x09, {0x0D, 0x8D});
    con.snapshot();
    con.key(kEnter);
    con.key(kEsc);
    edit_key(0);
    EXPECT_NE(row_with("Level definition"), "");
    EXPECT_NE(row_with("not active"), "");
    EXPECT_EQ(content(0), (std::vector<uint8_t>{0x0D, 0x8D}));
    EXPECT_EQ(modified, 0);
}

TEST_F(KeyDialogTest, NewLevelsAndModuleStrings) {
    add(130, 0x00, 0x00, 0x18, {0x1E, 0x9E});
    con.key(kCtrlPgDn);
    con.snapshot();
    type("b");
    con.key(kEnter);
    con.key(kEsc);
    edit_key(130);
    EXPECT_NE(row_with("New level of 1"), "");
    EXPECT_NE(row_with("Keyposition   M2H"), "");
    EXPECT_EQ(count_levels(key_assignments[130]), 2);
}

TEST_F(KeyDialogTest, ModifyKeyChangesOneLevelOrDeletesIt) {
    add(0, 0x8E, 0x00, 0x01, {0x1E, 0x9E});
    add(0, 0x88, 0x08, 0x01, {0x30, 0xB0});  // place 1, after 8E/00
    con.snapshot();
    con.key(kCtrlY);
    type("q");
    con.key(0x1900);  // Alt-P: Protected
    con.key(kEnter);
    EXPECT_EQ(edit_one_string(0, 1), tui::kKeyEnter);
    EXPECT_NE(row_with("Level: A01+Alt"), "");
    EXPECT_EQ(row_with("MakeBreak"), "");  // the simple form hides MakeBreak and Restore
    const LevelRecord* alt = level_at(key_assignments[0], 1);
    EXPECT_EQ(alt->mask, 0x88);
    EXPECT_EQ(alt->attributes, 0x05);
    EXPECT_EQ(content(0, 1), (std::vector<uint8_t>{0xB8, 0x10, 0x90, 0x38}));  // Alt let go for q
    EXPECT_EQ(modified, 1);

    con.key(kCtrlY);
    con.key(kEnter);
    edit_one_string(0, 0);
    EXPECT_EQ(count_levels(key_assignments[0]), 1);
    EXPECT_EQ(key_assignments[0]->mask, 0x88);
    EXPECT_EQ(edit_one_string(0, 5), tui::kKeyEsc);  // no such level
    EXPECT_EQ(tui::top_frame, 0);
}

TEST_F(KeyDialogTest, AnAssignmentTooLongForAKeyIsRefusedInBothDialogs) {
    // 121 letters give 242 bytes of make and break codes, two more than a key holds.
    const std::string letters(121, 'a');
    type(letters);
    con.key(kEnter);
    con.snapshot();
    con.key(kEnter);  // closes the error box; the dialog keeps the text
    con.key(kEsc);
    edit_key(0);
    EXPECT_NE(row_with("The assignment gives more than 240 bytes."), "");
    EXPECT_EQ(count_levels(key_assignments[0]), 0);
    EXPECT_EQ(modified, 0);

    add(0, 0x8E, 0x00, 0x01, {0x1E, 0x9E});
    con.key(kCtrlY);
    type(letters);
    con.key(kEnter);
    con.snapshot();
    con.key(kEnter);
    con.key(kEsc);
    edit_one_string(0, 0);
    EXPECT_NE(row_with("The assignment gives more than 240 bytes.", 1), "");
    EXPECT_EQ(content(0), (std::vector<uint8_t>{0x1E, 0x9E}));
    EXPECT_EQ(modified, 0);
}

TEST_F(KeyDialogTest, ACutTextIsStoredOnlyWhenTheUserSaysSo) {
    // 100 bytes in hexadecimal do not fit the 240 columns of the field.
    input_mode = kModeHex;
    std::vector<uint8_t> long_content(100, 0x1E);
    add(0, 0x8E, 0x00, 0x01, long_content);
    con.key(kCtrlY);
    type("30");
    con.key(kEnter);
    con.snapshot();
    con.key('n');  // keep editing
    con.key(kEsc);
    edit_key(0);
    EXPECT_NE(row_with("not the whole content"), "");
    EXPECT_EQ(content(0), long_content);
    con.key(kCtrlY);
    type("30");
    con.key(kEnter);
    con.key('y');
    con.key(kEsc);
    edit_key(0);
    EXPECT_EQ(content(0), (std::vector<uint8_t>{0x30}));
    // The byte notation of a long content stops early.
    input_mode = kModeNames;
    clear_table();
    std::vector<uint8_t> odd(60, 0x9E);  // a break code alone has no other text
    add(0, 0x8E, 0x00, 0x01, odd);
    con.key(kCtrlY);
    type("a");
    con.key(kEnter);
    con.snapshot();
    con.key('n');
    con.key(kEsc);
    edit_key(0);
    EXPECT_NE(row_with("not the whole content", 1), "");
    EXPECT_EQ(content(0), odd);
}

TEST_F(KeyDialogTest, ALevelThatNoTextGivesIsOnlyKept) {
    // On GR with caps lock the byte notation of Ctrl '-' and a Shift make gives 35 B5 9D.
    language = 1;
    shift_lock = 0;
    const std::vector<uint8_t> bytes{0x1D, 0x35, 0xB5, 0x9D, 0x2A};
    add(0, 0x8E, 0x00, 0x01, bytes);
    add(1, 0x8E, 0x00, 0x01, {0x1E, 0x9E});
    con.snapshot();
    con.key(kEnter);  // left as it is: kept
    con.key(kEsc);
    edit_key(0);
    EXPECT_NE(row_with("Level 1 of 1, keep only"), "");
    EXPECT_EQ(content(0), bytes);
    con.snapshot();
    con.key(kEsc);
    edit_key(1);
    EXPECT_NE(row_with("Level 1 of 1", 1), "");
    EXPECT_EQ(row_with("keep only", 1), "");
}

using CopyKeysTest = KeyDialogTest;

TEST_F(CopyKeysTest, CopyAndSwapByNameOrPicture) {
    add(0, 0x8E, 0x00, 0x01, {0x1E, 0x9E});
    add(1, 0x8E, 0x02, 0x01, {0x30, 0xB0});
    con.key(kCtrlY);  // the fields start as "???"
    type("A01");
    con.key(kTab);
    con.key(kCtrlY);
    type("A03");
    con.key(kEnter);
    EXPECT_EQ(copy_keys_command(1), 1);
    EXPECT_EQ(content(2), (std::vector<uint8_t>{0x1E, 0x9E}));
    EXPECT_EQ(content(0), (std::vector<uint8_t>{0x1E, 0x9E}));
    EXPECT_EQ(modified, 1);

    // Swap: the first key chosen on the picture (Enter while it names no key).
    modified = 0;
    con.key(kEnter);  // picture: the bar on A01
    con.key(kEnter);
    con.key(kTab);
    con.key(kCtrlY);
    type("A02");
    con.key(kEnter);
    EXPECT_EQ(copy_keys_command(0), 1);
    EXPECT_EQ(content(0), (std::vector<uint8_t>{0x30, 0xB0}));
    EXPECT_EQ(content(1), (std::vector<uint8_t>{0x1E, 0x9E}));

    // Onto itself, or between two unassigned keys: nothing changes.
    modified = 0;
    con.key(kCtrlY);
    type("A01");
    con.key(kTab);
    con.key(kCtrlY);
    type("A01");
    con.key(kEnter);
    EXPECT_EQ(copy_keys_command(1), 0);
    con.key(kCtrlY);
    type("A09");
    con.key(kTab);
    con.key(kCtrlY);
    type("A10");
    con.key(kEnter);
    EXPECT_EQ(copy_keys_command(0), 0);
    EXPECT_EQ(modified, 0);
    con.key(kEsc);
    EXPECT_EQ(copy_keys_command(1), 0);
    EXPECT_EQ(tui::top_frame, 0);
}

}  // namespace
}  // namespace editor_test
