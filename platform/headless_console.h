// A console without a terminal for tests: scripted key, shift and mouse events go in, the
// video buffer, standard output and bells come out. Time passes on the installed clock.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/console.h"

namespace platform {

class HeadlessConsole : public Console {
  public:
    explicit HeadlessConsole(int rows = 25, int cols = 80, bool mouse = true);

    // Script: each event becomes available `after_us` after the previous one was taken in
    // (the first after the first look at the input).
    void key(uint16_t word, uint8_t flags = 0, int64_t after_us = 0);
    // A character typed that code page 437 lacks, as a terminal delivers it.
    void uncoded(char32_t code_point, int64_t after_us = 0);
    void flags(uint8_t flags, int64_t after_us = 0);
    // A mouse report: pointer at the 1-based cell, with these buttons held afterwards.
    void mouse(int row, int col, uint8_t buttons, int64_t after_us = 0);
    void click(int row, int col, int64_t after_us = 0) {
        mouse(row, col, 1, after_us);
        mouse(row, col, 0);
    }
    // The terminal around the screen changes its size. While it is smaller than the screen, the
    // input behind waits in the script (as the terminal console holds what is typed while too
    // small) and only the next resize is taken in, `after_us` after this one.
    void resize(int rows, int cols, int64_t after_us = 0);
    bool input_held() const { return term_rows_ < rows() || term_cols_ < cols(); }
    int resizes() const { return resizes_; }
    // Records the screen rows when the script reaches this point (while the program waits).
    void snapshot(int64_t after_us = 0);
    const std::vector<std::vector<std::string>>& snapshots() const { return snapshots_; }
    void snapshots_clear() {
        snapshots_.clear();
        attrs_.clear();
    }
    // The attributes of the same snapshots, one byte per cell.
    const std::vector<std::vector<std::string>>& attr_snapshots() const { return attrs_; }
    // Scripted events not yet taken in.
    size_t pending() const { return script_.size(); }

    // The characters of a 1-based screen row, columns from..to (inclusive, 0 = last).
    std::string text(int row, int from = 1, int to = 0) const;
    uint8_t attr(int row, int col) const { return cell(row, col).attr; }

    void write_stdout(std::string_view bytes) override { out_ += bytes; }
    bool utf8() const override { return utf8_; }
    void set_utf8(bool on) { utf8_ = on; }
    void bell() override { ++bells_; }

    std::string& out() { return out_; }
    int bells() const { return bells_; }

  protected:
    void pull(int64_t timeout_us) override;

  private:
    struct Scripted {
        InputEvent event;
        int64_t after_us;
        bool snapshot = false;
        int resize_rows = 0, resize_cols = 0;  // a resize when not 0
    };
    std::vector<std::vector<std::string>> snapshots_;
    std::vector<std::vector<std::string>> attrs_;
    std::deque<Scripted> script_;
    int64_t head_since_ = -1;
    std::string out_;
    bool utf8_ = false;
    int bells_ = 0;
    int term_rows_, term_cols_;
    int resizes_ = 0;
};

}  // namespace platform
