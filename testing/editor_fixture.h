// Shared fixture of the editor's tests: a headless 25x80 console, a fake clock, and the text UI,
// the key table, the settings, the link and the editor state all back at their start values;
// with a scratch directory and the table's image for the tests that need them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

#include "core/image_layout.h"
#include "core/image_writer.h"

#include "core/key_table.h"
#include "core/settings.h"
#include "editor/state.h"
#include "editor/undo.h"
#include "kblink/link.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/headless_console.h"
#include "testing/tui_reset.h"
#include "tui/frame.h"
#include "tui/keys.h"

namespace editor_test {

// BIOS key words for scripting.
constexpr uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kTab = 0x0F09, kBackspace = 0x0E08;
constexpr uint16_t kLeft = 0x4B00, kRight = 0x4D00, kUp = 0x4800, kDown = 0x5000;
constexpr uint16_t kHome = 0x4700, kEnd = 0x4F00, kPgUp = 0x4900, kPgDn = 0x5100;
constexpr uint16_t kF1 = 0x3B00, kF2 = 0x3C00, kF3 = 0x3D00, kF4 = 0x3E00, kF5 = 0x3F00;
constexpr uint16_t kF10 = 0x4400;

// The image the current table gives.
inline std::vector<uint8_t> current_image() {
    std::array<uint8_t, image::kMaxImageSize> buffer{};
    const int size = core::build_image(buffer);
    return {buffer.begin(), buffer.begin() + size};
}

// The bytes of a file (empty when it cannot be read).
inline std::vector<uint8_t> file_bytes(const std::string& path) {
    std::vector<uint8_t> out;
    platform::read_file(path, out, 1 << 20);
    return out;
}

// A directory under /tmp for one test, removed with its contents at the end.
struct ScratchDir {
    ScratchDir() {
        char pattern[] = "/tmp/ktbedit-test-XXXXXX";
        if (mkdtemp(pattern)) {
            path = pattern;
        } else {
            ADD_FAILURE() << "no scratch directory";
        }
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string path;
};

// The modified mark as the command loop leaves it after a command.
inline bool marked() {
    editor::follow_file_state();
    return core::modified != 0;
}

class EditorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::set_clock(&clock);
        platform::set_console(&con);
        tui::reset_library();
        kblink::reset();
        core::clear_table();
        core::reset_settings();
        editor::reset_editor_state();
        core::modified = 0;
        editor::undo_reset();
    }
    void TearDown() override {
        tui::wait_key(tui::kKeyWaitRemove, nullptr);
        kblink::reset();
        platform::set_console(nullptr);
        platform::set_clock(nullptr);
    }
    // Keys as the editor's dialogs run: hot letters on, no shadows, no select-all or insert
    // start, the keyboard installed, short key waits.
    void use_dialog_keys() {
        tui::parameter |= tui::kParHotLetters;
        tui::parameter &= ~(tui::kParShadow | tui::kParSelectAll | tui::kParInsert);
        tui::wait_key(tui::kKeyWaitInstall, nullptr);
        tui::key_wait_seconds = 5;
    }
    // Scripts BIOS key words.
    void keys(std::initializer_list<uint16_t> words) {
        for (uint16_t w : words) con.key(w);
    }
    // Types the characters of `text` as keys.
    void type(std::string_view text) {
        for (char c : text) con.key(static_cast<uint8_t>(c));
    }
    platform::FakeClock clock;
    platform::HeadlessConsole con;
};

}  // namespace editor_test
