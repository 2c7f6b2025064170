// Helpers of the main program's tests: a scratch directory with the configuration file, a fake
// file requester, a key-table file on disk and what the screens showed.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/image_layout.h"
#include "core/image_writer.h"
#include "editor/files/file_commands.h"
#include "editor/files/requester.h"
#include "editor/menu_bar.h"
#include "kblink/link.h"
#include "platform/files.h"
#include "testing/editor_fixture.h"

namespace editor_test {

constexpr uint16_t kAltX = 0x2D00;

class SpineTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        setenv("KTBCFG", (dir + "/KTBEDIT.CFG").c_str(), 1);
        unsetenv("KTBHELP");
        // No keyboard: the information box finds no firmware.
        kblink::set_line_opener([](int) { return std::unique_ptr<platform::Line>(); });
        editor::reset_editor_menu();
        chooser_calls.clear();
        chooser_answer.clear();
        editor::file_chooser = fake_chooser;
    }
    void TearDown() override {
        editor::file_chooser = editor::file_requester;
        kblink::set_line_opener(nullptr);
        unsetenv("KTBCFG");
        EditorTest::TearDown();
    }
    // Writes the current table as a key-table file and returns its path.
    std::string write_table(const std::string& name) {
        const std::string path = dir + "/" + name;
        EXPECT_EQ(platform::write_file_atomic(path, current_image()), 0);
        return path;
    }
    static const char* fake_chooser(const char* pattern, const char* title, const char*) {
        chooser_calls.push_back(title);
        return chooser_answer.empty() ? pattern : chooser_answer.c_str();
    }
    // True when some snapshot shows `text`.
    bool shown(const std::string& text) const {
        for (const auto& screen : con.snapshots()) {
            for (const auto& row : screen) {
                if (row.find(text) != std::string::npos) return true;
            }
        }
        return false;
    }
    int times_shown(const std::string& text) const {
        int n = 0;
        for (const auto& screen : con.snapshots()) {
            for (const auto& row : screen) n += row.find(text) != std::string::npos;
        }
        return n;
    }

    ScratchDir scratch;
    const std::string& dir = scratch.path;
    static inline std::vector<std::string> chooser_calls;
    static inline std::string chooser_answer;
};

}  // namespace editor_test
