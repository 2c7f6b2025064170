// Formatted and raw output into frames.
#include "tui/print.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "tui/frame.h"
#include "tui/frame_internal.h"

namespace tui {
namespace {

// Writes text into a frame's cells at the cursor kept in its frame_saves entry, either raw or
// printf-style. The variadic functions forward to their va_list counterparts, which meet in
// put_formatted; that expands the format, gathers characters of equal attribute into runs and
// passes them to put_raw, which printl_n also uses. Control characters act on the saved cursor
// between runs. The hardware cursor is placed once per call, after the text is stored.
constexpr size_t kBufferSize = 161;

bool bordered(int h) {
    return (frame_descriptors[h].flags & kBorderMask) != 0;
}

// Scrolls the whole frame, border rows included, up one row.
void scroll_all_up(int h) {
    const FrameDescriptor& d = frame_descriptors[h];
    // Rows are copied from the top down, so each source row is read before it is overwritten.
    for (int r = 1; r < d.height; ++r) {
        for (int c = 1; c <= d.width; ++c) frame_cell(h, r, c) = frame_cell(h, r + 1, c);
    }
    for (int c = 1; c <= d.width; ++c) {
        frame_cell(h, d.height, c) = static_cast<uint16_t>(d.text_attr << 8 | ' ');
    }
    refresh_frame_cells(h, 1, 1, d.height, d.width);
}

// Stores characters at the cursor without moving the hardware cursor.
int put_raw(int h, uint8_t attr, const char* text, size_t length) {
    std::vector<uint16_t>& b = frame_saves[h];
    const FrameDescriptor& d = frame_descriptors[h];
    size_t i = 0;
    while (i < length) {
        // Wrapping is put off until another character arrives, so the saved column may rest at
        // width + 1 between calls. With width 20 and column 18, five characters fill columns 18 to
        // 20, then continue at column 1 of the next row and leave the column at 3. Column 1 is
        // used even in a bordered frame, unlike in newline().
        if (b[kSaveCursorCol] > d.width) {
            if (b[kSaveCursorRow] < d.height) {
                ++b[kSaveCursorRow];
            } else {
                scroll_all_up(h);
            }
            b[kSaveCursorCol] = 1;
        }
        const int row = b[kSaveCursorRow], col = b[kSaveCursorCol];
        size_t n = static_cast<size_t>(d.width - col + 1);
        if (n > length - i) n = length - i;
        for (size_t k = 0; k < n; ++k) {
            frame_cell(h, row, col + static_cast<int>(k)) =
                static_cast<uint16_t>(attr << 8 | static_cast<uint8_t>(text[i + k]));
        }
        refresh_frame_cells(h, row, col, row, col + static_cast<int>(n) - 1);
        b[kSaveCursorCol] = static_cast<uint16_t>(col + n);
        i += n;
    }
    return static_cast<int>(length);
}

void newline(int h) {
    std::vector<uint16_t>& b = frame_saves[h];
    const FrameDescriptor& d = frame_descriptors[h];
    b[kSaveCursorCol] = bordered(h) ? 2 : 1;
    // With height 6, row 4 advances to row 5, while on row 5 the inside scrolls and the row number
    // is not raised.
    if (b[kSaveCursorRow] + 1 >= d.height) {
        scroll_inside(h, kOpScrollUp, 1);
    } else {
        ++b[kSaveCursorRow];
    }
}

// Puts formatted text out, acting on control characters; `hot` < 0 for one colour.
int put_formatted(int h, int colour, int hot, const char* format, va_list args) {
    frame_init();
    if (!frame_open(h)) return 0;
    char buffer[kBufferSize + 1];
    // The copy leaves the caller's `args` unconsumed.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    if (n < 0) return 0;
    // vsnprintf returns the untruncated length, so 161 characters pass and 162 are fatal. The
    // limit of 80 leaves out tildes, even when `hot` is negative and they are printed as ordinary
    // characters.
    if (static_cast<size_t>(n) > kBufferSize || length_without_tildes(buffer) > 80)
        fatal_error(231);

    const uint8_t normal = colour_attribute(h, colour);
    const uint8_t hot_attr = hot >= 0 ? colour_attribute(h, hot) : normal;
    const bool hot_letters = hot >= 0 && (parameter & kParHotLetters);
    std::vector<uint16_t>& b = frame_saves[h];
    int printed = 0;
    int glyph_shift = 0;  // characters 11 and 12 printed so far shift the tab stops
    bool rest_hot = false;
    std::string run;
    uint8_t run_attr = normal;
    auto flush = [&]() {
        if (!run.empty()) printed += put_raw(h, run_attr, run.data(), run.size());
        run.clear();
    };
    // A change of attribute ends the pending run, since put_raw takes a single attribute for the
    // whole text.
    auto add = [&](char ch, uint8_t attr) {
        if (attr != run_attr) flush();
        run_attr = attr;
        run += ch;
    };
    for (int i = 0; i < n; ++i) {
        const uint8_t ch = static_cast<uint8_t>(buffer[i]);
        if (hot >= 0 && ch == '~') {
            // A double tilde makes the rest of the text hot, whether or not kParHotLetters is set.
            if (i + 1 < n && buffer[i + 1] == '~') {
                rest_hot = true;
                ++i;
                continue;
            }
            // A single tilde affects only the next character, which skips the switch below, so a
            // control code there is stored as a cell. A lone tilde at the end prints nothing.
            if (i + 1 < n) {
                ++i;
                const uint8_t next = static_cast<uint8_t>(buffer[i]);
                add(static_cast<char>(next), (hot_letters || rest_hot) ? hot_attr : normal);
            }
            continue;
        }
        const uint8_t attr = rest_hot ? hot_attr : normal;
        switch (ch) {
            case 7:
                // Pending text has to be stored before a control character acts, because the saved
                // cursor does not yet include it.
                flush();
                sound_bell();
                break;
            case 8:
                flush();
                // Moves left without erasing and stops at column 1; it never returns to the row
                // above.
                if (b[kSaveCursorCol] > 1) --b[kSaveCursorCol];
                break;
            case 9: {
                flush();
                const int col = b[kSaveCursorCol];
                // Column 10 without a shift gives 7 blanks, up to column 17; with a shift of 1 it
                // gives 8. Adding 8 before the second remainder keeps the value non-negative when
                // the shift exceeds col - 1: column 1 with a shift of 1 gives 1 blank.
                int blanks = 8 - ((col - 1 - glyph_shift) % 8 + 8) % 8;
                while (blanks-- > 0) add(' ', attr);
                flush();
                break;
            }
            case 10:
                flush();
                newline(h);
                break;
            case 13:
                flush();
                b[kSaveCursorCol] = bordered(h) ? 2 : 1;
                break;
            case 11:
            case 12:
                ++glyph_shift;
                add(static_cast<char>(ch), attr);
                break;
            default:
                add(static_cast<char>(ch), attr);
        }
    }
    flush();
    place_hardware_cursor(h);
    // Counts stored cells, including tab blanks, but not tildes taken as markers or control codes
    // that were acted on.
    return printed;
}

}  // namespace

int length_without_tildes(const char* text) {
    int n = 0;
    for (; *text; ++text) {
        if (*text != '~') ++n;
    }
    return n;
}

// Control characters and tildes are stored as they are, and the explicit length allows zero bytes
// and texts beyond the limits of the formatted calls.
int printl_n(int handle, int colour, const char* text, size_t length) {
    frame_init();
    if (!frame_open(handle)) return 0;
    const int n = put_raw(handle, colour_attribute(handle, colour), text, length);
    place_hardware_cursor(handle);
    return n;
}

int printl(int handle, int colour, const char* text) {
    return printl_n(handle, colour, text, std::strlen(text));
}

int _printl(int handle, int colour, const char* text) {
    return printl(handle, colour, text);
}

int _vprintf(const char* format, va_list args) {
    // Needed ahead of put_formatted's own call, because frame_handle is read while the arguments
    // are being built.
    frame_init();
    return put_formatted(frame_handle, 0, -1, format, args);
}
int _vprinth(int handle, const char* format, va_list args) {
    return put_formatted(handle, 0, -1, format, args);
}
int _vprintcf(int colour, const char* format, va_list args) {
    frame_init();
    return put_formatted(frame_handle, colour, -1, format, args);
}
int _vprintch(int handle, int colour, const char* format, va_list args) {
    return put_formatted(handle, colour, -1, format, args);
}
int _vprintdf(int colour, int hot_colour, const char* format, va_list args) {
    frame_init();
    return put_formatted(frame_handle, colour, hot_colour, format, args);
}
int _vprintdh(int handle, int colour, int hot_colour, const char* format, va_list args) {
    return put_formatted(handle, colour, hot_colour, format, args);
}

// Expands to declarations and a return, so it must be the last statement of a function whose last
// named parameter is `format`; `call` refers to the `args` declared here.
#define TUI_FORWARD(call)   \
    va_list args;           \
    va_start(args, format); \
    const int n = call;     \
    va_end(args);           \
    return n

int _printf(const char* format, ...) {
    TUI_FORWARD(_vprintf(format, args));
}
int _printh(int handle, const char* format, ...) {
    TUI_FORWARD(_vprinth(handle, format, args));
}
int _printcf(int colour, const char* format, ...) {
    TUI_FORWARD(_vprintcf(colour, format, args));
}
int _printch(int handle, int colour, const char* format, ...) {
    TUI_FORWARD(_vprintch(handle, colour, format, args));
}
int _printdf(int colour, int hot_colour, const char* format, ...) {
    TUI_FORWARD(_vprintdf(colour, hot_colour, format, args));
}
int _printdh(int handle, int colour, int hot_colour, const char* format, ...) {
    TUI_FORWARD(_vprintdh(handle, colour, hot_colour, format, args));
}

}  // namespace tui
