// The settings dialogs on a headless console: what each dialog stores against the image the
// compiler makes of the same settings, Esc and the close box, and the edge cases of each form.
#include "editor/settings/settings_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/image_reader.h"
#include "core/image_writer.h"
#include "keytext/text_to_content.h"
#include "testing/editor_compile.h"
#include "testing/editor_fixture.h"
#include "tui/frame.h"
#include "tui/help.h"

using namespace core;

using namespace editor;

namespace editor_test {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint16_t kSpace = 0x3920, kCtrlY = 0x1519;

// The image of a one-statement source, which must compile without errors.
Bytes compiled_image(const std::string& source) {
    const Compiled c = compile(source + "\n");
    EXPECT_EQ(c.errors, 0) << source;
    return c.image;
}

// The offsets and bytes where two images differ.
std::string differences(const Bytes& a, const Bytes& b) {
    std::string s;
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const int x = i < a.size() ? a[i] : -1, y = i < b.size() ? b[i] : -1;
        if (x != y)
            s += std::to_string(i) + ": " + std::to_string(x) + " not " + std::to_string(y) + "; ";
    }
    return s;
}

// Index of the first row that holds `text` without its "~".
size_t find_row(const std::vector<std::string>& rows, std::string text) {
    std::erase(text, '~');
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].find(text) != std::string::npos) return i;
    return rows.size();
}

class SettingsDialogsTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        tui::wait_key(tui::kKeyWaitInstall, nullptr);
    }
    void keys(const std::vector<uint16_t>& words) {
        for (uint16_t w : words) con.key(w);
    }
    // Loads the compiled image of `source` as the editor's table.
    void load(const std::string& source) {
        clear_table();
        reset_settings();
        ASSERT_EQ(load_table_from_image(compiled_image(source), kReadAll), 1);
        modified = 0;
    }
};

// Each dialog, driven by keys from the compiler's defaults, gives the image that the compiler
// gives for the equivalent statement.
TEST_F(SettingsDialogsTest, DialogsChangeTheImageAsTheCompilerDoes) {
    struct Case {
        const char* statement;
        int (*dialog)();
        std::vector<uint16_t> keys;
    } cases[] = {
        {"SNDK 50,40", edit_sound, {kCtrlY, '5', '0', kTab, kCtrlY, '4', '0', kEnter}},
        {"SOUND ,,20,200",
         edit_sound,
         {kTab, kTab, kCtrlY, '2', '0', kTab, kCtrlY, '2', '0', '0', kEnter}},
        {"INTERFACE PC", edit_interface, {kDown, kSpace, kEnter}},
        {"INTERFACE COM", edit_interface, {kDown, kDown, kSpace, kEnter, kEnter}},
        // 2400 baud, even parity, CTS, 7 data bits.
        {"INTERFACE COM:2400,E,7,H",
         edit_interface,
         {kDown, kDown, kSpace, kEnter, kUp, kUp, kSpace, kTab, kDown, kSpace, kTab, kDown, kSpace,
          kTab, kSpace, kEnter}},
        {"RATE 2,1000",
         edit_repeat_delay,
         {kUp, kSpace, kTab, kDown, kDown, kDown, kSpace, kEnter}},
        {"RATE 30,250", edit_repeat_delay, {kDown, kDown, kSpace, kTab, kSpace, kEnter}},
        {"RATE 10,500,SLOW", edit_slow_output_speed, {kUp, kUp, kUp, kSpace, kEnter}},
        {"RATE 10,500,VERY SLOW\nMODE +MCO",
         edit_slow_output_speed,
         {kUp, kUp, kUp, kUp, kSpace, kTab, kSpace, kEnter}},
        {"RATE 10,500,FAST", edit_slow_output_speed, {kUp, kSpace, kEnter}},
        {"LANG FR", edit_keyb_language, {kDown, kDown, kSpace, kEnter}},
        {"LANG UK", edit_keyb_language, {kDown, kDown, kDown, kSpace, kEnter}},
        {"HK0 +C: \"{F12}\"",
         [] { return edit_hotkey(0); },
         {kCtrlY, '{', 'F', '1', '2', '}', kTab, kTab, kSpace, kSpace, kEnter}},
        {"HK1 -S+A: \"x\"",
         [] { return edit_hotkey(1); },
         {kCtrlY, 'x', kTab, kSpace, kSpace, kTab, kSpace, kSpace, kTab, kSpace, kEnter}},
        {"MODE -EF", edit_special_flags, {kSpace, kEnter}},
        {"MODE -EC", edit_special_flags, {kTab, kSpace, kEnter}},
    };
    for (const Case& c : cases) {
        load(c.statement);
        const Bytes expected = current_image();
        load("");
        undo_note_saved();
        keys(c.keys);
        EXPECT_EQ(c.dialog(), tui::kKeyEnter) << c.statement;
        EXPECT_EQ(differences(current_image(), expected), "") << c.statement;
        EXPECT_TRUE(marked()) << c.statement;
        EXPECT_EQ(tui::top_frame, 0) << c.statement;
        EXPECT_EQ(tui::help_reference, nullptr);
    }
}

TEST_F(SettingsDialogsTest, EscAndTheCloseBoxChangeNothing) {
    for (int (*dialog)() :
         {edit_input_mode, edit_matrix_size, edit_keyb_language, edit_sound, edit_interface,
          edit_repeat_delay, edit_slow_output_speed, edit_special_flags}) {
        load("");
        const Bytes before = current_image();
        keys({kDown, kSpace, kTab, kSpace, kEsc});
        EXPECT_EQ(dialog(), tui::kKeyEsc);
        EXPECT_EQ(current_image(), before);
        EXPECT_EQ(modified, 0);
        EXPECT_EQ(input_mode, 0);
        EXPECT_EQ(expert_mode, 0);
        EXPECT_EQ(matrix_size, 1);
    }
}

TEST_F(SettingsDialogsTest, SoundEdgeCases) {
    // 10 ms rounds to no duration: the tone is switched off and keeps its duration byte.
    sound_parameter = {0x55, 0x02, 0xFF, 0x14};
    keys({kTab, kCtrlY, '1', '0', kEnter});
    EXPECT_EQ(edit_sound(), tui::kKeyEnter);
    EXPECT_EQ(sound_parameter, (std::array<uint8_t, 4>{0x00, 0x02, 0xFF, 0x14}));
    EXPECT_TRUE(marked());
    // Above 100 % counts as 100 %; the form shows what is stored.
    modified = 0;
    con.snapshot();
    keys({kCtrlY, '1', '5', '0', kTab, kCtrlY, '4', '0', kEnter});
    EXPECT_EQ(edit_sound(), tui::kKeyEnter);
    EXPECT_EQ(sound_parameter[0], 0xFF);
    EXPECT_EQ(sound_parameter[1], 2);
    const auto& rows = con.snapshots().at(0);
    EXPECT_NE(rows.at(find_row(rows, "~Duration")).find(" 40 "), std::string::npos);
    EXPECT_NE(rows.at(find_row(rows, "Volume")).find("  0 "), std::string::npos);
}

TEST_F(SettingsDialogsTest, InterfaceFormShowsTheFormatAndEscGoesBack) {
    interface = {0, 0};
    keys({kDown, kDown, kSpace, kEnter});
    con.snapshot();  // the RS232 form of a table without a format: 9600, ODD, NO, 8 bits
    keys({kEsc, kUp, kUp, kSpace, kEnter});  // back in the interface form: take AT
    EXPECT_EQ(edit_interface(), tui::kKeyEnter);
    EXPECT_EQ(interface, (std::array<uint8_t, 2>{0, 0}));
    EXPECT_EQ(modified, 0);
    std::string screen;
    for (const std::string& row : con.snapshots().at(0)) screen += row + "\n";
    std::erase(screen, ' ');
    for (const char* chosen : {"\x07)6.9600", "\x07)3.ODD", "\x07)1.NO", "\x07)2.8", "\x07)1.1"})
        EXPECT_NE(screen.find(chosen), std::string::npos) << chosen << "\n" << screen;
    EXPECT_EQ(std::count(screen.begin(), screen.end(), '\x07'), 5);
    EXPECT_EQ(tui::parameter & tui::kParNumberedMenus, 0);
}

TEST_F(SettingsDialogsTest, ModeModelAndLanguageDialogs) {
    keys({kDown, kSpace, kTab, kSpace, kEnter});
    EXPECT_EQ(edit_input_mode(), tui::kKeyEnter);
    EXPECT_EQ(input_mode, 1);
    EXPECT_EQ(expert_mode, 1);
    EXPECT_EQ(modified, 0);

    keys({kDown, kDown, kSpace, kEnter});  // from Birch to Dogwood
    EXPECT_EQ(edit_matrix_size(), tui::kKeyEnter);
    EXPECT_EQ(matrix_size, 3);
    EXPECT_EQ(modified, 0);

    // In expert mode the lock mode is chosen: GR with caps lock.
    keys({kDown, kSpace, kTab, kSpace, kEnter});
    EXPECT_EQ(edit_keyb_language(), tui::kKeyEnter);
    EXPECT_EQ(language, 1);
    EXPECT_EQ(shift_lock, 0);
    EXPECT_TRUE(marked());
    // Without expert mode the language decides: FR shift lock, UK caps lock.
    expert_mode = 0;
    keys({kDown, kSpace, kEnter});
    EXPECT_EQ(edit_keyb_language(), tui::kKeyEnter);
    EXPECT_EQ(language, 2);
    EXPECT_EQ(shift_lock, 1);
}

TEST_F(SettingsDialogsTest, HotkeyShowsAndTakesTheKeyInTheInputMode) {
    // Scan codes: the key as hexadecimal digits; an empty field is no key.
    input_mode = 1;
    hotkey = {0x00, 0x04, 0x54, 0x04, 0x04, 0x54};
    con.snapshot();
    keys({kCtrlY, '1', 'e', kEnter});
    EXPECT_EQ(edit_hotkey(1), tui::kKeyEnter);
    EXPECT_EQ(hotkey, (std::array<uint8_t, 6>{0x00, 0x04, 0x54, 0x04, 0x04, 0x1E}));
    EXPECT_TRUE(marked());
    std::string screen;
    for (const std::string& row : con.snapshots().at(0)) screen += row + "\n";
    EXPECT_NE(screen.find("Hotkey for standard keys"), std::string::npos);
    EXPECT_NE(screen.find("54"), std::string::npos) << screen;
    EXPECT_NE(screen.find("  active  "), std::string::npos) << screen;
    keys({kCtrlY, kEnter});
    EXPECT_EQ(edit_hotkey(0), tui::kKeyEnter);
    EXPECT_EQ(hotkey[2], 0);
    EXPECT_EQ(edit_hotkey(2), 0);
}

TEST_F(SettingsDialogsTest, SlowOutputAndFatFingerAlarm) {
    // Default speed with make codes only stores 80 and shows default again.
    keys({kTab, kSpace, kEnter});
    EXPECT_EQ(edit_slow_output_speed(), tui::kKeyEnter);
    EXPECT_EQ(slow_output_speed, 0x80);
    con.snapshot();
    keys({kTab, kTab, kSpace, kEnter});
    default_device_mode |= image::kDevNoFatFingerAlarm;
    modified = 0;
    EXPECT_EQ(edit_slow_output_speed(), tui::kKeyEnter);
    EXPECT_EQ(default_device_mode & image::kDevNoFatFingerAlarm, 0);
    EXPECT_TRUE(marked());
    std::string screen;
    for (const std::string& row : con.snapshots().at(0)) screen += row + "\n";
    std::erase(screen, ' ');
    EXPECT_NE(screen.find("(\x07)5.default"), std::string::npos) << screen;  // numbered
}

}  // namespace
}  // namespace editor_test
