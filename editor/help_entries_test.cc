// The help reached from the editor's menus and dialogs: F1 on an open menu shows that menu's
// entry, which must exist and name each of its items; F1 in the screen an item opens shows an
// entry that exists and names the item.
#include <string>
#include <vector>

#include "editor/menu_bar.h"
#include "editor/startup.h"
#include "testing/editor_spine.h"
#include "tui/help.h"
#include "tui/menu_types.h"

using namespace editor;

namespace editor_test {
namespace {

constexpr int kMenuHelp = 1010;  // the File menu; the system menu is the last

// What an item is called: its text without hot-letter marks, dots and the shortcut after it.
std::string item_name(const char* text) {
    std::string name;
    for (const char* p = text; *p; ++p) {
        if (*p == '~' || (*p == '@' && p == text)) continue;
        name += *p;
    }
    for (const char* cut : {"...", "  "}) {
        const size_t at = name.find(cut);
        if (at != std::string::npos) name.resize(at);
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

std::string without_marks(const char* text) {
    std::string out;
    for (const char* p = text; p && *p; ++p) {
        if (*p != '~') out += *p;
    }
    return out;
}

// Collapses line breaks and runs of blanks, so that a name broken over two lines is found.
std::string flowing(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') c = ' ';
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    return out;
}

class HelpEntriesTest : public SpineTest {
  protected:
    void SetUp() override {
        SpineTest::SetUp();
        tui::read_help_file(KTB_BIN_DIR "/KTBEDIT.HLP");
    }
    void TearDown() override {
        tui::clear_help();
        SpineTest::TearDown();
    }
};

TEST_F(HelpEntriesTest, EachMenusHelpNamesItsItems) {
    int title = 0;
    for (const tui::MenuTitle* t = editor_menu();; ++t, ++title) {
        const std::string help = flowing(without_marks(tui::get_help_text(kMenuHelp + title)));
        const std::string menu = t->title ? item_name(t->title) : "system menu";
        EXPECT_EQ(help.find("No help available."), std::string::npos) << menu;
        // The Defaults menu is a form: its lines are options, named by their texts.
        for (int i = 0; i < t->count; ++i) {
            const std::string name = item_name(t->items[i].text);
            if (name.empty()) continue;  // a separator
            // A form's line: its marker and number, then the text ("@n00 1. NORMAL level").
            std::string shown = t->fields ? name.substr(4) : name;
            if (t->fields && shown.size() > 3 && shown[1] == '.') shown = shown.substr(3);
            EXPECT_NE(help.find(shown), std::string::npos) << menu << ": " << shown;
        }
        if (!t->title) break;
    }
}

// An item, the keys that reach its screen after it was chosen, and the name its help must say.
struct ItemScreen {
    const char* menu_keys;  // Alt and the title's hot letter, then the item's
    uint16_t alt;
    char item;
    std::vector<uint16_t> before_f1;
    const char* name;
};

class ItemHelp : public HelpEntriesTest, public ::testing::WithParamInterface<ItemScreen> {};

TEST_P(ItemHelp, F1InTheScreenOfAnItemNamesIt) {
    const ItemScreen& c = GetParam();
    con.key(kEsc);  // the information box
    con.key(c.alt);
    con.key(static_cast<uint8_t>(c.item));
    for (uint16_t k : c.before_f1) con.key(k);
    con.key(kF1);
    con.snapshot();
    for (int i = 0; i < 6; ++i) con.key(kEsc);
    con.key(kAltX);
    con.key('y');
    EXPECT_EQ(run_ktbedit({"KTBEDIT"}, nullptr), 0);
    ASSERT_EQ(con.snapshots().size(), 1u);
    // The help viewer: 12 rows of 60 columns in the middle of the screen.
    std::string screen;
    for (size_t row = 6; row < 18; ++row)
        screen += con.snapshots()[0].at(row).substr(10, 60) + "\n";
    EXPECT_NE(screen.find("Help"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("No help available."), std::string::npos) << screen;
    EXPECT_NE(flowing(screen).find(c.name), std::string::npos) << c.name << "\n" << screen;
}

constexpr uint16_t kAltF = 0x2100, kAltE = 0x1200, kAltC = 0x2E00, kAltL = 0x2600, kAltU = 0x1600;
INSTANTIATE_TEST_SUITE_P(
    Items, ItemHelp,
    ::testing::Values(ItemScreen{"use_interface", kAltF, 'u', {}, "Use interface"},
                      ItemScreen{"data_format", kAltF, 'u', {'c', kEnter}, "Data format"},
                      ItemScreen{"keys", kAltE, 'k', {}, "Keys"},
                      ItemScreen{"edit_key", kAltE, 'k', {kEnter}, "Edit Key"},
                      ItemScreen{"modules", kAltE, 'm', {}, "Modules"},
                      ItemScreen{"interface", kAltE, 'i', {}, "Interface"},
                      ItemScreen{"sound", kAltE, 's', {}, "Sound"},
                      ItemScreen{"repeat", kAltE, 'r', {}, "Repeat"},
                      ItemScreen{"slow_output", kAltE, 'l', {}, "Slow"},
                      ItemScreen{"convert_table", kAltE, 'a', {}, "ASCII"},
                      ItemScreen{"input_mode", kAltC, 'i', {}, "Input mode"},
                      ItemScreen{"matrix_size", kAltC, 's', {}, "Matrix size"},
                      ItemScreen{"language", kAltC, 'l', {}, "KEYB language"},
                      ItemScreen{"list", kAltL, 'd', {}, "List"},
                      ItemScreen{"copy_key", kAltU, 'c', {}, "Copy key"},
                      ItemScreen{"swap_keys", kAltU, 's', {}, "Swap keys"}),
    [](const auto& info) { return std::string(info.param.menu_keys); });

}  // namespace
}  // namespace editor_test
