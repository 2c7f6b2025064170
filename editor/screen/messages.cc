// Message boxes, question box, clickable labels and the function-key line.
#include "editor/screen/messages.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "editor/state.h"
#include "platform/cp437.h"
#include "tui/frame.h"
#include "tui/keys.h"
#include "tui/mouse.h"
#include "tui/print.h"

using namespace tui;

namespace editor {

namespace {

constexpr char kCutMark = 0x11;  // the left triangle: the text goes on before what is shown

// True when `text` has bytes beyond ASCII and all of them form UTF-8 characters: a name as the
// system spells it. Texts of the program's own are ASCII or code page 437.
bool is_utf8_beyond_ascii(std::string_view text) {
    bool beyond = false;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t n = c < 0x80         ? 1
                         : (c >> 5) == 6  ? 2
                         : (c >> 4) == 14 ? 3
                         : (c >> 3) == 30 ? 4
                                          : 0;
        if (n == 0 || i + n > text.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        beyond = beyond || n > 1;
        i += n;
    }
    return beyond;
}

}  // namespace

int open_box(int height, int width, uint8_t text_attr, uint8_t border_attr, uint8_t border) {
    FrameDescriptor d;
    d.height = static_cast<uint8_t>(height);
    d.width = static_cast<uint8_t>(width);
    d.text_attr = text_attr;
    d.border_attr = border_attr;
    d.flags = static_cast<uint8_t>(border | kCentre);
    return _frame(kOpOpen, &d, 0);
}

void print_centred(int handle, int row, std::string_view text) {
    const int width = frame_descriptors[handle >= 0 && handle < kFrames ? handle : 0].width;
    const int room = std::max(width - 4, 2);
    // A file name in the text is the system's bytes: UTF-8 shows in code page 437.
    std::string shown =
        is_utf8_beyond_ascii(text) ? platform::cp437_from_system(text) : std::string(text);
    // Too long: the mark, then the end, where a path's reason stands.
    if (static_cast<int>(shown.size()) > room)
        shown = kCutMark + shown.substr(shown.size() - static_cast<size_t>(room - 1));
    locate(handle, row, (width - static_cast<int>(shown.size())) / 2 + 1);
    printl_n(handle, kColText, shown.data(), shown.size());
}

int wait_box_answer() {
    int key;
    do {
        key = wait_key(kKeyWaitPlain, nullptr);
    } while (key != kKeyEnter && key != kKeyEsc && key != kKeyTimeout);
    return key;
}

namespace {

int message_box(uint8_t attr, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    constexpr int kHeight = 5, kWidth = 74;
    const int box = open_box(kHeight, kWidth, attr, attr);
    print_centred(box, 2, text);
    add_button(box, 4, 35, " Ok ", kKeyEsc);
    const int key = wait_box_answer();
    frame(box, kOpClose, nullptr, 0);
    return key;
}

}  // namespace

int show_message(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int key = message_box(0x1E, format, args);
    va_end(args);
    return key;
}

int show_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int key = message_box(0x4F, format, args);
    va_end(args);
    return key;
}

int show_warning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int key = message_box(0x6F, format, args);
    va_end(args);
    return key;
}

int ask_yes_no(const char* text) {
    constexpr int kHeight = 7, kWidth = 70;
    const int box = open_box(kHeight, kWidth, 0x1E, 0x1F);
    int row = 3;
    std::string_view rest = text ? text : "";
    while (!rest.empty() && row < kHeight - 1) {
        size_t end = 0;
        while (end < rest.size() && static_cast<unsigned char>(rest[end]) >= 32) ++end;
        print_centred(box, row++, rest.substr(0, end));
        rest.remove_prefix(end < rest.size() ? end + 1 : end);
    }
    add_button(box, 6, 5, " RETURN = Yes ", kKeyEnter);
    add_button(box, 6, 55, " ESC = No ", kKeyEsc);
    int key;
    for (;;) {
        key = wait_key(kKeyWaitPlain, nullptr);
        if (key == 'y' || key == 'Y') key = kKeyEnter;
        if (key == 'n' || key == 'N') key = kKeyEsc;
        if (key == kKeyEnter || key == kKeyEsc || key == kKeyTimeout) break;
    }
    frame(box, kOpClose, nullptr, 0);
    return key;
}

void add_button(int handle, int row, int column, const char* text, int code) {
    const FrameDescriptor& d = frame_descriptors[handle >= 0 && handle < kFrames ? handle : 0];
    const int length = length_without_tildes(text);
    if (row == 0) row = (d.height + 1) / 2;
    if (row < 0) row = d.height + row;
    if (column == 0) column = (d.width - length) / 2 + 1;
    if (column < 0) column = d.width + column - length + 1;
    locate(handle, row, column);
    _printdh(handle, kColText, 20, "%s", text);
    MouseRegion r;
    r.row = static_cast<uint8_t>(row);
    r.column = static_cast<uint8_t>(column);
    r.height = 1;
    r.width = static_cast<uint8_t>(length);
    r.code = static_cast<uint16_t>(code);
    mousekey(handle, kMkRegister, &r);
}

void show_help_line(const char* text) {
    if (!frame_open(main_frame_handle) || main_frame_handle == 0) return;
    const int row = frame_descriptors[main_frame_handle].height;
    int column = 1;
    for (const char* p = text; *p && column <= 45; ++p) {
        int colour = 23;
        if (*p == '~') {
            if (!*++p) break;
            colour = 20;
        }
        frame_cell(main_frame_handle, row, column) = static_cast<uint16_t>(
            static_cast<uint8_t>(*p) | colour_attribute(main_frame_handle, colour) << 8);
        ++column;
    }
    for (; column <= 45; ++column) {
        frame_cell(main_frame_handle, row, column) =
            static_cast<uint16_t>(' ' | colour_attribute(main_frame_handle, 23) << 8);
    }
    refresh_frame_cells(main_frame_handle, row, 1, row, 45);
}

}  // namespace editor
