// The file requester: a frame with the file-name line, the list of files and directories with
// its scroll bar, and the accept and cancel labels. The input field and the list take turns as
// the focus until a name is chosen or the requester is cancelled.
//
// The name line holds the directory and the name pattern. A pattern without a directory gets
// the current directory put in front, so a chosen file comes back as that directory (spelt as
// it stands in the line, "/" between the parts) followed by the file's name. Names keep the
// case and characters they were typed or listed in.
#include "editor/files/requester.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "editor/files/file_list.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "tui/cells.h"
#include "tui/field.h"
#include "tui/field_editor.h"
#include "tui/frame.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "tui/mouse.h"
#include "tui/print.h"

using namespace tui;

namespace editor {

namespace {

// Layout, in frame rows and columns.
constexpr int kHeight = 13, kWidth = 52;
constexpr int kFieldRow = 2, kFieldColumn = 15, kFieldWidth = 35;
// The line holds the directory too, so it takes as much as a field record can.
constexpr int kFieldLength = 255;
constexpr int kBoxTop = 3, kBoxBottom = 12, kBoxLeft = 3, kBoxRight = 18;
constexpr int kListTop = 4, kListRows = 8, kNameWidth = 12;
constexpr int kBarColumn = 4, kBarWidth = 14;
constexpr int kLabelColumn = 32, kActionRow = 7, kCancelRow = 9;
// The whole name of the selected entry when the list cuts it.
constexpr int kInfoRow = 11, kInfoColumn = 20, kInfoWidth = 31;

constexpr int kCodeList = 980;     // a click in the list
constexpr int kCodeAccept = 1205;  // Alt-E
constexpr int kCodeName = 1206;    // Alt-F
constexpr int kDoubleClick = 20;   // most hundredths between the two clicks of a double click
constexpr int kHelpRequester = 1110;

constexpr char kMoreRight = 0x10, kMoreLeft = 0x11;  // marks of a cut name
constexpr uint8_t kLabelRegion = 0x09, kListRegion = 0x10;

std::string_view trim_right(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Names are the system's bytes; the screen shows them in code page 437, "?" for a character
// the code page lacks. The name line keeps every character typed into it.
std::string on_screen(std::string_view name) {
    return platform::cp437_from_system(name);
}

// The cells a name takes in the line: one for each character.
int line_length(std::string_view name) {
    return static_cast<int>(platform::code_points_of_system(name).size());
}

std::u32string_view trim_right(std::u32string_view text) {
    while (!text.empty() && text.back() == U' ') text.remove_suffix(1);
    return text;
}

// An entry cut to the list's width: its start, the mark, then its last `tail` characters; a
// directory keeps its "/" at the end.
std::string cut_entry(const std::string& entry, int tail) {
    const bool directory = is_directory_entry(entry);
    const std::string stem = directory ? entry.substr(0, entry.size() - 1) : entry;
    const int room = kNameWidth - (directory ? 1 : 0);
    if (static_cast<int>(stem.size()) <= room) return entry;
    const size_t head = static_cast<size_t>(room - 1 - tail);
    return stem.substr(0, head) + kMoreRight +
           stem.substr(stem.size() - static_cast<size_t>(tail)) + (directory ? "/" : "");
}

// An entry as the list shows it: a name too long for the list cut with a mark, keeping as much
// of its end as it takes to look unlike every other entry of `all`.
std::string shown_entry(const std::string& name, const std::vector<std::string>& all) {
    const std::string entry = on_screen(name);
    for (int tail = 0;; ++tail) {
        const std::string shown = cut_entry(entry, tail);
        if (shown == entry || tail >= kNameWidth - 3) return shown;
        const bool clash = std::any_of(all.begin(), all.end(), [&](const std::string& other) {
            return other != name && cut_entry(on_screen(other), tail) == shown;
        });
        if (!clash) return shown;
    }
}

class Requester {
  public:
    Requester(std::string text, std::string extension, int handle)
        : text_(std::move(text)), extension_(std::move(extension)), handle_(handle) {}

    // Runs the requester; true with `result` set when a name was chosen, false when cancelled.
    bool run(const char* action, std::string& result);

  private:
    enum class Step { kStay, kToList, kToName, kDone, kCancel };

    void draw_static(const char* action);
    void label(int row, int column, const char* text, int code, int hot_colour);
    void region(int row, int column, int height, int width, int code, uint8_t type);
    void draw_field();
    void draw_list(bool focus);
    // Builds the list of the completed name `pattern` (directory and name pattern); the
    // selection goes to the first entry.
    void rebuild(const std::string& pattern);
    Step name_focus(std::string& result);
    Step list_focus(std::string& result);
    Step choose(std::string& result);
    void select(int index);

    std::string text_;       // the name line, trailing blanks cut
    std::string extension_;  // given to a name typed without one
    int handle_;
    std::vector<std::string> entries_;
    int top_ = 0;        // first entry in view
    int selected_ = 0;   // entry under the cursor bar
    bool held_ = false;  // the left button is down since a press in the list
    int last_click_ = -1;
    int32_t click_timer_ = 0;
};

void Requester::region(int row, int column, int height, int width, int code, uint8_t type) {
    MouseRegion r;
    r.row = static_cast<uint8_t>(row);
    r.column = static_cast<uint8_t>(column);
    r.height = static_cast<uint8_t>(height);
    r.width = static_cast<uint8_t>(width);
    r.code = static_cast<uint16_t>(code);
    r.type = type;
    mousekey(handle_, kMkRegister, &r);
}

// A label with its hot letter; its region reaches one column beyond the text on each side.
void Requester::label(int row, int column, const char* text, int code, int hot_colour) {
    locate(handle_, row, column);
    _printdh(handle_, kColText, hot_colour, "%s", text);
    region(row, column - 1, 1, length_without_tildes(text) + 2, code, kLabelRegion);
}

void Requester::draw_static(const char* action) {
    label(kFieldRow, 3, "~Filename:", kCodeName, colour_table[3]);
    label(kActionRow, kLabelColumn, action, kCodeAccept, colour_table[3]);
    label(kCancelRow, kLabelColumn, "ESC=Cancel", kKeyEsc, colour_table[3]);
    region(1, 3, 1, 2, kKeyEsc, kLabelRegion);  // the close box

    const uint8_t attr = colour_attribute(handle_, kColText);
    const std::string line(kBoxRight - kBoxLeft - 1, '\xC4');
    put_cells(handle_, kBoxTop, kBoxLeft, attr, "\xDA" + line + "\xBF");
    put_cells(handle_, kBoxBottom, kBoxLeft, attr, "\xC0" + line + "\xD9");
    for (int row = kBoxTop + 1; row < kBoxBottom; ++row) {
        put_cells(handle_, row, kBoxLeft, attr, "\xB3");
    }
    region(kBoxTop, kBoxLeft, kBoxBottom - kBoxTop + 1, kBoxRight - kBoxLeft + 1, kKeyShiftTab,
           kLabelRegion);
}

// The line as it stands while the list has the focus: its start, with the field's marks.
void Requester::draw_field() {
    const uint8_t attr = colour_attribute(handle_, kColText);
    const std::string shown = on_screen(text_);
    std::string visible = shown.substr(0, kFieldWidth);
    visible.resize(kFieldWidth, ' ');
    put_cells(handle_, kFieldRow, kFieldColumn - 1, attr, " ");
    put_cells(handle_, kFieldRow, kFieldColumn, attr, visible);
    const bool more = static_cast<int>(shown.size()) > kFieldWidth;
    put_cells(handle_, kFieldRow, kFieldColumn + kFieldWidth, attr,
              std::string(1, more ? kMoreRight : ' '));
}

void Requester::draw_list(bool focus) {
    txcursor(handle_, 0, kColText);  // off before the cells under it change
    const uint8_t attr = colour_attribute(handle_, kColText);
    const int count = static_cast<int>(entries_.size());
    for (int i = 0; i < kListRows; ++i) {
        const int index = top_ + i;
        std::string cell = index < count ? shown_entry(entries_[index], entries_) : std::string();
        cell.resize(kNameWidth, ' ');
        put_cells(handle_, kListTop + i, kBarColumn, attr, " " + cell + " ");
        put_cells(handle_, kListTop + i, kBoxRight, attr, "\xB3");  // under the scroll bar
    }
    std::string info;
    if (focus && count > 0 &&
        shown_entry(entries_[selected_], entries_) != on_screen(entries_[selected_])) {
        info = on_screen(entries_[selected_]);
        if (static_cast<int>(info.size()) > kInfoWidth) {
            info = kMoreLeft + info.substr(info.size() - (kInfoWidth - 1));
        }
    }
    info.resize(kInfoWidth, ' ');
    put_cells(handle_, kInfoRow, kInfoColumn, attr, info);
    if (focus && count > 0) {
        locate(handle_, kListTop + selected_ - top_, kBarColumn);
        txcursor(handle_, kBarWidth, kColText);
    }
}

void Requester::rebuild(const std::string& pattern) {
    const FileNameParts parts = split_file_name(pattern);
    entries_ = build_file_list(parts.directory, parts.name + parts.extension);
    top_ = selected_ = 0;
    last_click_ = -1;
    draw_field();
    draw_list(false);
}

// Puts the cursor bar on entry `index`, scrolling the view as little as needed.
void Requester::select(int index) {
    const int count = static_cast<int>(entries_.size());
    selected_ = clamp_to_range(index, 0, std::max(0, count - 1));
    if (selected_ < top_) top_ = selected_;
    if (selected_ >= top_ + kListRows) top_ = selected_ - kListRows + 1;
    top_ = clamp_to_range(top_, 0, std::max(0, count - kListRows));
}

// What the line holds after editing, in the system's encoding: a line left as it was keeps
// its bytes, also those that form no character.
std::string typed_name(const std::u32string& characters, const std::string& before) {
    const std::u32string_view typed = trim_right(characters);
    if (typed == trim_right(platform::code_points_of_system(before))) {
        return std::string(trim_right(before));
    }
    return platform::system_from_code_points(typed);
}

Requester::Step Requester::name_focus(std::string& result) {
    std::array<char, kFieldLength + 1> buffer{};
    std::u32string characters = platform::code_points_of_system(text_);
    FieldRecord field;
    field.value = buffer.data();
    field.characters = &characters;
    field.row = kFieldRow;
    field.column = kFieldColumn;
    field.type = kFieldAny;
    field.length = kFieldLength;
    field.width = kFieldWidth;
    field.flags = kFlBlankOk | kFlWildcards;
    const int code = edit_field(&field);
    const bool from_mouse = last_mouse_status != 0 && mouse_frame == handle_;
    const int clicked_row = mouse_x;
    switch (code) {
        case kKeyEsc:
        case kKeyCloseBox:
        case kKeyTimeout:
            return Step::kCancel;
        case kKeyEnter:
        case kCodeAccept: {
            const std::string typed = typed_name(characters, text_);
            text_ = complete_file_name(typed, extension_);
            if (!has_wildcards(text_)) {
                result = text_;
                return Step::kDone;
            }
            rebuild(text_);
            return entries_.empty() ? Step::kStay : Step::kToList;
        }
        case kKeyTab:
        case kKeyShiftTab:
            text_ = complete_file_name(typed_name(characters, text_), extension_);
            rebuild(text_);
            if (code == kKeyShiftTab && from_mouse) {  // a click on the list box
                const int index = top_ + clicked_row - kListTop;
                if (clicked_row >= kListTop && clicked_row < kListTop + kListRows &&
                    index < static_cast<int>(entries_.size())) {
                    select(index);
                    last_click_ = index;
                    wait_timer(click_timer_, 0);
                }
                held_ = true;
            }
            return entries_.empty() ? Step::kStay : Step::kToList;
        default:
            return Step::kStay;  // the line keeps its text and the focus
    }
}

Requester::Step Requester::choose(std::string& result) {
    const std::string& entry = entries_[selected_];
    const FileNameParts parts = split_file_name(text_);
    if (!is_directory_entry(entry)) {
        result = parts.directory + entry;
        return Step::kDone;
    }
    const std::string directory =
        entry == "../" ? parent_directory(parts.directory) : parts.directory + entry;
    const std::string next = directory + parts.name + parts.extension;
    if (line_length(next) > kFieldLength) {
        sound_bell();  // the line could not hold it
        return Step::kStay;
    }
    text_ = next;
    rebuild(text_);
    return Step::kStay;
}

Requester::Step Requester::list_focus(std::string& result) {
    draw_list(true);
    const int count = static_cast<int>(entries_.size());
    ScrollBar bar;
    bar.row = kListTop;
    bar.column = kBoxRight;
    bar.length = kListRows;
    bar.positions = static_cast<uint16_t>(std::max(0, count - (kListRows - 1)));
    bar.position = static_cast<uint16_t>(top_ + 1);
    bar.flags = 0x01;
    const int code = run_scrollbar(&bar);
    if (code == kKeyMouseUp || code == kKeyMouseRelease) {
        held_ = false;
        return Step::kStay;
    }
    const bool from_mouse = last_mouse_status != 0;
    if (from_mouse && mouse_frame != handle_) return Step::kStay;  // another frame's
    switch (code) {
        case kKeyDown:
        case kKeyUp:
        case kKeyTrack:
            if (from_mouse) {  // the scroll bar moved the view
                top_ = bar.position - 1;
                selected_ = clamp_to_range(selected_, top_, top_ + kListRows - 1);
            } else {
                select(selected_ + (code == kKeyDown ? 1 : -1));
            }
            return Step::kStay;
        case kKeyPgDn:
        case kKeyPgUp: {
            const int step = code == kKeyPgDn ? kListRows : -kListRows;
            top_ = clamp_to_range(top_ + step, 0, std::max(0, count - kListRows));
            select(selected_ + step);
            return Step::kStay;
        }
        case kKeyHome:
            select(0);
            return Step::kStay;
        case kKeyEnd:
            top_ = std::max(0, count - kListRows);
            select(count - 1);
            return Step::kStay;
        case kCodeList: {
            const int index = top_ + mouse_x - kListTop;
            if (index < 0 || index >= count) return Step::kStay;
            const bool second =
                !held_ && index == last_click_ && wait_timer(click_timer_, kDoubleClick);
            select(index);
            if (!held_) {
                held_ = true;
                last_click_ = index;
                wait_timer(click_timer_, 0);
            }
            return second ? choose(result) : Step::kStay;
        }
        case kKeyMouseLeft:
        case kKeyRightUp:
        case kKeyInside:
        case kKeyAltDown:
        case kKeyAltUp:
            return Step::kStay;
        case kKeyEnter:
        case kCodeAccept:
            return choose(result);
        case kKeyShiftTab:
            if (from_mouse) return Step::kStay;  // a click on the list's own box
            return Step::kToName;
        case kKeyEsc:
        case kKeyCloseBox:
        case kKeyTimeout:
            return Step::kCancel;
        default:  // Tab, Alt-F, a click on the line, any other key
            return Step::kToName;
    }
}

bool Requester::run(const char* action, std::string& result) {
    draw_static(action);
    draw_field();
    rebuild(complete_file_name(text_, extension_));
    bool in_list = false;
    for (;;) {
        Step step = in_list ? list_focus(result) : name_focus(result);
        if (step == Step::kDone) return true;
        if (step == Step::kCancel) return false;
        if (in_list && entries_.empty()) step = Step::kToName;
        if (step == Step::kToList && !in_list) {
            region(kListTop, kBarColumn, kListRows, kBarWidth, kCodeList, kListRegion);
            // A click on the line brings the focus back to it.
            region(kFieldRow, kFieldColumn - 1, 1, kFieldWidth + 2, kCodeName, kLabelRegion);
            in_list = true;
        } else if (step == Step::kToName && in_list) {
            mousekey(handle_, kMkRemoveLast, nullptr);
            mousekey(handle_, kMkRemoveLast, nullptr);
            draw_list(false);
            held_ = false;
            in_list = false;
        }
    }
}

}  // namespace

const char* file_requester(const char* pattern, const char* title, const char* action) {
    static std::string result;
    const std::string original(trim_right(pattern ? pattern : ""));
    std::string text = original;
    const FileNameParts parts = split_file_name(original);
    if (parts.directory.empty()) {
        const std::string with_directory = platform::current_directory() + original;
        if (line_length(with_directory) <= kFieldLength) text = with_directory;
    }

    FrameDescriptor d;
    d.height = kHeight;
    d.width = kWidth;
    d.text_attr = 0x1F;
    d.border_attr = 0x1F;
    d.flags = kBorderSingle | kCentre | kCloseBox;
    d.title = title;
    const int handle = _frame(kOpOpen, &d, 0);
    if (handle < 0) {
        result = original;
        return result.c_str();
    }
    const char* caller_help = help_reference;
    help_reference = get_help_text(kHelpRequester);
    std::string chosen;
    Requester requester(text, default_extension(original), handle);
    result =
        requester.run(action ? action : "", chosen) ? std::string(trim_right(chosen)) : original;
    frame(handle, kOpClose, nullptr, 0);
    help_reference = caller_help;
    return result.c_str();
}

}  // namespace editor
