#include "editor/screen/messages.h"

#include <string>

#include "testing/editor_fixture.h"
#include "tui/frame.h"

using namespace editor;

namespace editor_test {
namespace {

using MessagesTest = EditorTest;

TEST_F(MessagesTest, MessageBoxCentresItsTextAndEndsOnEnterEscOrItsButton) {
    tui::wait_key(tui::kKeyWaitInstall, nullptr);
    con.snapshot();
    con.key(kEnter);
    EXPECT_EQ(show_message("Saved %d bytes", 312), tui::kKeyEnter);
    const auto& screen = con.snapshots().at(0);
    // 5 x 74 box centred on 25 x 80: rows 11-15, columns 4-77; the text on its second row.
    EXPECT_NE(screen.at(11).find("Saved 312 bytes"), std::string::npos);
    EXPECT_NE(screen.at(13).find(" Ok "), std::string::npos);
    EXPECT_EQ(tui::top_frame, 0);

    con.click(14, 4 + 35);
    EXPECT_EQ(show_error("x"), tui::kKeyEsc);
}

TEST_F(MessagesTest, QuestionTakesLettersAndSplitsLines) {
    tui::wait_key(tui::kKeyWaitInstall, nullptr);
    con.snapshot();
    con.key('y');
    EXPECT_EQ(ask_yes_no("first line\nsecond line"), tui::kKeyEnter);
    const auto& screen = con.snapshots().at(0);
    EXPECT_NE(screen.at(11).find("first line"), std::string::npos);
    EXPECT_NE(screen.at(12).find("second line"), std::string::npos);
    con.key('N');
    EXPECT_EQ(ask_yes_no("q"), tui::kKeyEsc);
}

}  // namespace
}  // namespace editor_test
