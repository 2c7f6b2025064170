// The editor's output of the keyboard link: progress marks, error boxes, learning window.
#include "editor/transfer/link_output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "editor/screen/messages.h"
#include "kblink/link.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "tui/frame.h"
#include "tui/keys.h"
#include "tui/print.h"

using namespace tui;

namespace editor {

namespace {

constexpr int kLearnHeight = 5, kLearnWidth = 44;

class EditorOutput : public kblink::Output {
  public:
    void progress_mark() override {}  // the bar below stands for the marks
    // The bar fills by the characters acknowledged (or received): full exactly at the end.
    void progress(int done, int total) override {
        if (progress_frame_ == 0 || !frame_open(progress_frame_) || total <= 0) return;
        if (done < done_) cells_ = 0;  // the next exchange of the transfer
        done_ = done;
        total_ = total;
        const int cells = static_cast<int>(static_cast<int64_t>(bar_width_) * done / total);
        if (cells <= cells_) return;
        locate(progress_frame_, bar_row_, bar_column_ + cells_);
        printl(progress_frame_, kColText,
               std::string(static_cast<size_t>(cells - cells_), '\xB2').c_str());
        cells_ = cells;
        platform::console().present();  // the exchange runs without waiting for keys
    }
    // Which character is tried again, below the bar.
    void retrying(int attempt) override {
        if (progress_frame_ == 0 || !frame_open(progress_frame_)) return;
        char line[48];
        if (done_ < total_ && total_ > 0) {
            std::snprintf(line, sizeof line, " byte %d of %d, try %d of 3 ", done_ + 1, total_,
                          attempt);
        } else {
            std::snprintf(line, sizeof line, " opening, try %d of 3 ", attempt);
        }
        const int width = static_cast<int>(std::strlen(line));
        const uint32_t cursor = locate(progress_frame_, bar_row_ + 1, 0);
        locate(progress_frame_, bar_row_ + 1, bar_column_ - 1 + (bar_width_ + 2 - width) / 2);
        printl(progress_frame_, kColText, line);
        locate(progress_frame_, static_cast<int>(cursor & 0xFFFF), static_cast<int>(cursor >> 16));
        platform::console().present();
    }
    // While Esc stops the transfer, the keys are looked at for it instead.
    void discard_console_key() override {
        if (stop_on_ == StopOn::escape) {
            interrupted();
        } else {
            read_keyboard();
        }
    }
    // A port that cannot be opened is reported as an invalid parameter with the system's
    // reason on a second line of the same box.
    void error_box(std::string_view text) override {
        said_why_ = true;
        const std::string& reason = kblink::serial_error();
        if (!text.starts_with("Error: Invalid parameter") || reason.empty()) {
            show_error("%.*s", static_cast<int>(text.size()), text.data());
            return;
        }
        constexpr int kHeight = 6, kWidth = 74;
        const int box = open_box(kHeight, kWidth, 0x4F, 0x4F);
        print_centred(box, 2, text);
        print_centred(box, 3, reason);
        add_button(box, 5, 35, " Ok ", kKeyEsc);
        wait_box_answer();
        frame(box, kOpClose, nullptr, 0);
    }
    // The tools' standard output has no place on the editor's screen.
    void text(std::string_view) override {}

    int interrupt_fd() override {
        return stop_on_ == StopOn::nothing ? -1 : platform::console().input_fd();
    }
    bool interrupted() override {
        if (stop_on_ == StopOn::nothing) return false;
        platform::Console& con = platform::console();
        for (;;) {
            if (con.key_waiting()) {
                if (stop_on_ == StopOn::any_key) return true;  // the key stays for its reader
                // Keys typed while the format is learnt have nothing to act on.
                if (con.read_key() == kEscWord) escaped_ = true;
                continue;
            }
            // Shift changes and mouse reports ahead of a key are taken in on the way; the
            // mouse driver keeps the clicks for whoever asks next.
            if (!con.mouse_step() && !con.flags_step()) break;
        }
        return escaped_;
    }

    void learn_begin() override {
        learn_saved_stop_ = stop_on_;
        stop_on_ = StopOn::escape;
        escaped_ = false;
        learn_window_ = open_box(kLearnHeight, kLearnWidth, 0x1F, 0x1F, kBorderSingle);
        locate(learn_window_, 2, 2);
        platform::console().present();
    }
    void learn_print(std::string_view s) override {
        if (learn_window_ <= 0) return;
        while (!s.empty()) {
            if (s.front() == '\n') {
                _printh(learn_window_, "\n");
                s.remove_prefix(1);
                continue;
            }
            const size_t end = std::min(s.find('\n'), s.size());
            put_clipped(s.substr(0, end));
            s.remove_prefix(end);
        }
        platform::console().present();
    }
    void learn_end() override {
        if (learn_window_ <= 0) return;
        add_button(learn_window_, kLearnHeight, 0, " Ok ", kKeyEsc);
        const uint16_t saved_wait = key_wait_seconds;
        key_wait_seconds = 5;
        wait_box_answer();
        key_wait_seconds = saved_wait;
        frame(learn_window_, kOpClose, nullptr, 0);
        learn_window_ = 0;
        if (escaped_) said_why_ = true;  // the window said that learning was stopped
        stop_on_ = learn_saved_stop_;
        // A transfer that learnt first stops with it; anything else goes on.
        if (stop_on_ != StopOn::escape) escaped_ = false;
    }

    enum class StopOn : uint8_t { nothing, any_key, escape };
    int progress_frame_ = 0;
    int bar_row_ = 0, bar_column_ = 0, bar_width_ = 0;
    int done_ = 0, total_ = 0, cells_ = 0;
    StopOn stop_on_ = StopOn::nothing;
    bool said_why_ = false;
    bool escaped_ = false;

  private:
    // Prints what fits between the cursor and the right border; the rest is cut.
    void put_clipped(std::string_view s) {
        const int column = static_cast<int>(locate(learn_window_, 0, 0) >> 16);
        const int room = kLearnWidth - column;
        if (room <= 0) return;
        if (static_cast<int>(s.size()) > room) s = s.substr(0, static_cast<size_t>(room));
        printl_n(learn_window_, kColText, s.data(), s.size());
    }

    static constexpr uint16_t kEscWord = 0x011B;  // the BIOS key word of Esc
    int learn_window_ = 0;
    StopOn learn_saved_stop_ = StopOn::nothing;
};

EditorOutput& editor_output() {
    static EditorOutput output;
    return output;
}

}  // namespace

void install_link_output() {
    kblink::set_output(&editor_output());
}

void set_progress_frame(int handle, int row, int column, int width) {
    EditorOutput& o = editor_output();
    o.progress_frame_ = handle;
    o.bar_row_ = row;
    o.bar_column_ = column;
    o.bar_width_ = width;
    o.done_ = o.total_ = o.cells_ = 0;
    if (handle != 0) o.said_why_ = false;
}

bool link_said_why() {
    return editor_output().said_why_;
}

StopLinkOnEsc::StopLinkOnEsc() : was_(static_cast<int>(editor_output().stop_on_)) {
    editor_output().stop_on_ = EditorOutput::StopOn::escape;
    editor_output().escaped_ = false;
}

StopLinkOnEsc::~StopLinkOnEsc() {
    editor_output().stop_on_ = static_cast<EditorOutput::StopOn>(was_);
    editor_output().escaped_ = false;
}

bool StopLinkOnEsc::stopped() const {
    return editor_output().escaped_;
}

StopLinkOnKey::StopLinkOnKey() : was_(static_cast<int>(editor_output().stop_on_)) {
    editor_output().stop_on_ = EditorOutput::StopOn::any_key;
}

StopLinkOnKey::~StopLinkOnKey() {
    editor_output().stop_on_ = static_cast<EditorOutput::StopOn>(was_);
}

}  // namespace editor
