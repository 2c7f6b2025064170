// The Edit Key dialog on a headless console: the forms, the level line, paging and storing.
#include "editor/key_dialog.h"

#include <string>
#include <vector>

#include "core/settings.h"
#include "editor/level_form.h"
#include "editor/test_support.h"
#include "tui/frame.h"

namespace editor_test {
namespace {

class KeyDialogTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        // These flags are global to the tui library, so each test sets the ones it depends on
        // instead of relying on what ran before.
        tui::parameter |= tui::kParHotLetters;
        tui::parameter &= ~(tui::kParShadow | tui::kParSelectAll | tui::kParInsert);
        tui::_taste(tui::kTasteInstall, nullptr);
        tui::tastenwartezeit = 5;
    }
    void add(int key, uint8_t mask, uint8_t value, uint8_t attributes,
             std::vector<uint8_t> content) {
        Enqueue(belegungstext[key], make_record(mask, value, attributes, content));
    }
    // The screen row of the last snapshot that holds `text`, or "".
    std::string row_with(const std::string& text, size_t snapshot = 0) const {
        // Gives the first match from the top; at() throws when fewer snapshots were taken than the
        // index asks for.
        for (const std::string& row : con.snapshots().at(snapshot)) {
            if (row.find(text) != std::string::npos) return row;
        }
        return "";
    }
};

// The keys and snapshot requests are queued before edit_key runs, so one call plays the whole
// session. With two levels the places go 0, 1, 2 and back to 1, place 2 being the new level.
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
    // 0x30 is the scan code of B, so the record added second is expected as level 1.
    EXPECT_NE(row_with("Assignment:", 0).find("B"), std::string::npos);
    EXPECT_NE(row_with("Level 2 of 2", 1), "");
    EXPECT_NE(row_with("New level of 2", 2), "");
    EXPECT_NE(row_with("Level 2 of 2", 3), "");
    EXPECT_EQ(tui::top_frame, 0);
}

}  // namespace
}  // namespace editor_test
