// The PC console as the text UI sees it: the video buffer, the hardware cursor, DOS standard
// output, the BIOS keyboard (key words and shift flags), the mouse driver and the bell. A
// terminal console shows it on a terminal; a headless console lets tests script input and read
// cells back.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One cell of the video buffer: a CP437 character and its attribute.
struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
};

// BIOS shift flags (the byte at 0040:0017).
enum ShiftFlag : uint8_t {
    kRightShift = 0x01,
    kLeftShift = 0x02,
    kCtrl = 0x04,
    kAlt = 0x08,
    kScrollLock = 0x10,
    kNumLock = 0x20,
    kCapsLock = 0x40,
};

// One input event as the console delivers it.
struct InputEvent {
    enum Kind : uint8_t { kKey, kFlags, kMouse };
    Kind kind = kKey;
    uint16_t word = 0;    // kKey: BIOS key word, scan code high, character low
    uint8_t flags = 0;    // kKey: shift flags while the key is pressed; kFlags: the new flags
    uint8_t buttons = 0;  // kMouse: buttons held after the event, bit 0 left, bit 1 right
    int row = 1;          // kMouse: 1-based screen cell of the pointer
    int col = 1;
    char32_t code_point = 0;  // kKey with the word kWordNotInCodePage: the character typed
};

// Cursor shapes as BIOS video function 01h takes them.
constexpr uint16_t kCursorHidden = 0x2000;

class Console {
  public:
    Console(int rows, int cols, bool mouse);
    virtual ~Console() = default;
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Screen geometry, fixed at start.
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // The cell at a 1-based row and column; both must lie on the screen.
    Cell& cell(int row, int col) { return cells_[(row - 1) * cols_ + (col - 1)]; }
    const Cell& cell(int row, int col) const { return cells_[(row - 1) * cols_ + (col - 1)]; }

    // Hardware cursor: 1-based position and shape (kCursorHidden = invisible).
    int cursor_row() const { return cursor_row_; }
    int cursor_col() const { return cursor_col_; }
    void set_cursor(int row, int col) {
        cursor_row_ = row;
        cursor_col_ = col;
    }
    uint16_t cursor_shape() const { return cursor_shape_; }
    void set_cursor_shape(uint16_t shape) { cursor_shape_ = shape; }

    // DOS standard output: bytes as given (escape sequences and text alike).
    virtual void write_stdout(std::string_view bytes) = 0;
    // True when characters written to standard output should be UTF-8 rather than CP437.
    virtual bool utf8() const { return false; }
    // The bell.
    virtual void bell() = 0;
    // Shows the video buffer (only changed cells are sent). Called before every wait and, on a
    // terminal, at most every 30 ms while the keyboard is polled; a program that draws and then
    // works without touching the keyboard calls it itself.
    virtual void present() {}

    // BIOS keyboard: is a key waiting (function 01h)?
    bool key_waiting();
    // The waiting key word without taking it, or 0 when none is waiting.
    uint16_t peek_key() { return key_waiting() ? queue_.front().word : 0; }
    // Reads the next key word (function 00h), waiting for one.
    uint16_t read_key();
    // The character of the key word read last when code page 437 lacks it (the word is
    // kWordNotInCodePage), else 0.
    char32_t read_code_point() const { return read_code_point_; }
    // Shift flags (function 02h): those of the waiting key, or the present state; takes in
    // one pending shift change.
    uint8_t shift_flags();

    // Mouse driver (interrupt 33h): AX in, BX, CX, DX in and out; returns AX. Without a
    // mouse every call returns 0 and clears the outputs.
    int mouse_call(int ax, int& bx, int& cx, int& dx);
    // Applies the next mouse event, when one is at the head of the input, to the driver state.
    bool mouse_step();
    // Takes in the next shift change, when one is at the head of the input.
    bool flags_step();
    bool mouse_present() const { return mouse_; }
    // Pointer visibility count as functions 1 and 2 keep it (shown when > 0).
    int mouse_visible() const { return mouse_shown_; }

    // Shows the screen and blocks until input is at hand or the time-out (microseconds, -1 for
    // ever) passes. Returns true when input is at hand.
    bool wait_input(int64_t timeout_us);
    // The descriptor the input arrives on, for a wait that also watches other descriptors; -1
    // when there is none (a scripted console). Reading the input is key_waiting's business.
    virtual int input_fd() const { return -1; }

  protected:
    // Moves new input into queue_, blocking up to timeout_us (0: never blocks).
    virtual void pull(int64_t timeout_us) = 0;
    void pump() { pull(0); }

    std::deque<InputEvent> queue_;

  private:
    void apply_mouse(const InputEvent& e);

    int rows_;
    int cols_;
    std::vector<Cell> cells_;
    int cursor_row_ = 1;
    int cursor_col_ = 1;
    uint16_t cursor_shape_ = 0x0607;
    uint8_t flags_ = 0;
    char32_t read_code_point_ = 0;

    bool mouse_;
    int mouse_shown_ = 0;
    int mouse_x_ = 0;
    int mouse_y_ = 0;
    int mouse_buttons_ = 0;
    struct ButtonLog {
        int presses = 0, press_x = 0, press_y = 0;
        int releases = 0, release_x = 0, release_y = 0;
    };
    ButtonLog log_[2];
};

// The console in use. The first call without one installed opens the terminal console.
Console& console();
// Installs a console (nullptr: none; the next console() opens the terminal). The caller keeps
// ownership.
void set_console(Console* c);

}  // namespace platform
