// Helpers of the tests that run the editor's Write and Read keytable: the main frame the
// transfer box opens over, the emulated keyboard on the link, the boxes answered in turn and
// what the screens showed.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/state.h"
#include "emulator/emu_line.h"
#include "emulator/keyboard.h"
#include "kblink/link.h"
#include "platform/headless_console.h"
#include "testing/editor_fixture.h"
#include "tui/frame.h"
#include "tui/keys.h"

namespace editor_test {

using Screen = std::vector<std::string>;

// The editor's main frame, 25 x 80, as start-up opens it (without the menu bar), with the
// keyboard installed.
inline void open_main_frame() {
    tui::wait_key(tui::kKeyWaitInstall, nullptr);
    tui::FrameDescriptor d;
    d.height = 25;
    d.width = 80;
    d.text_attr = 0x17;
    d.border_attr = 0x1F;
    d.flags = tui::kFixed;
    editor::main_frame_handle = tui::_frame(tui::kOpOpen, &d, 0);
}

// Puts `kb` on the link: port 0 is the keyboard cable, any other the serial port.
inline void connect_keyboard(emulator::Keyboard& kb) {
    kblink::set_line_opener(
        [&kb](int port) { return std::make_unique<emulator::EmuLine>(kb, port != 0); });
}

// Runs `transfer` with its next `boxes` boxes answered by Enter, each screen kept as its box
// waits; returns what the transfer returned.
inline int run_answering(platform::HeadlessConsole& con, int (*transfer)(), int boxes) {
    for (int i = 0; i < boxes; ++i) {
        con.snapshot();
        con.key(kEnter);
    }
    return transfer();
}

// True when some row of `s` shows `text`.
inline bool shows(const Screen& s, std::string_view text) {
    return std::any_of(s.begin(), s.end(),
                       [&](const std::string& row) { return row.find(text) != row.npos; });
}

// Row `row` (1-7) of the 7 x 40 transfer box centred on 25 x 80: screen rows 10-16, columns
// 21-60. Blank cells of a new frame hold character 0; they read as blanks here.
inline std::string box_row(const Screen& s, int row) {
    std::string r = s.at(static_cast<size_t>(9 + row - 1)).substr(20, 40);
    std::replace(r.begin(), r.end(), '\0', ' ');
    return r;
}

}  // namespace editor_test
