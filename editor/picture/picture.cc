// The keyboard picture: drawing the current model with its module lines and labels, walking
// the keys with the bar, and the position names of key numbers.
#include "editor/picture/picture.h"

#include <cstring>

#include "core/key_table.h"
#include "core/picture_layout.h"
#include "core/picture_table.h"
#include "core/settings.h"
#include "editor/state.h"
#include "tui/frame.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "tui/mouse.h"
#include "tui/print.h"

using namespace core;

using namespace tui;

namespace editor {

namespace {

constexpr int kHelpPicture = 2120;
constexpr int kFrameRow = 4, kFrameHeight = 14;
constexpr uint8_t kFrameText = 0x17, kFrameBorder = 0x1F;
constexpr int kModuleColour = 0x13;
constexpr int kCtrlHomeKey = 124;
// Key codes the key-code list names by their group only.
constexpr int kKeyF5 = kKeyF1 + 4;
// The offsets from kKeyCtrlNav match the digits of the numeric keypad: 1 is End, 2 Down, 7 Home
// and 8 Up.
constexpr int kKeyCtrlEnd = kKeyCtrlNav + 1, kKeyCtrlDown = kKeyCtrlNav + 2;
constexpr int kKeyCtrlHome = kKeyCtrlNav + 7, kKeyCtrlUp = kKeyCtrlNav + 8;

// The low byte of `matrix_size` is the model; a number past the end of the tables becomes 1, so
// 0x0108 gives 8 and 0x00FF gives 1. The result indexes the frame layouts and selects the key
// table, so both agree on the model.
int model_index() {
    const int model = matrix_size & 0xFF;
    return model < picture::kModels ? model : 1;
}

const picture::PictureKeys& current_keys() {
    return picture::picture_keys(model_index());
}

// Codes the running picture passes over.
bool ignored(int code) {
    switch (code) {
        case kKeyF5:
        case kKeyPgDn:
        case kKeyPgUp:
        case kKeyCtrlDown:
        case kKeyCtrlPgDn:
        case kKeyCtrlRight:
        case kKeyCtrlUp:
        case kKeyCtrlPgUp:
        case kKeyAltDown:
        case kKeyAltUp:
        case kKeySection:
        case kKeyF10:  // the menu bar's own code (F10, a click on its row)
        // Mouse events in the frame or elsewhere that end on no key.
        case kKeyMouseRelease:
        case kKeyMouseLeft:
        case kKeyMouseUp:
        case kKeyRightUp:
        case kKeyOtherFrame:
        case kKeyInside:
        case kKeyFrameGrab:
            return true;
    }
    // Covers typed characters, for instance 'x' as 120, and the menu titles. A code outside both
    // ranges and the list above ends the picture, as Ctrl+Left does with 1504.
    return (code >= 32 && code <= 511) || (code >= kKeyMenuTitle && code <= kKeyMenuTitle + 254);
}

// Follows one neighbour field until a key is its own neighbour there.
template <typename Field>
int follow(const picture::PictureKeys& keys, int key, Field field) {
    // At most one step per key is taken, so links that run in a circle cannot hang the editor.
    for (int steps = 0; steps < image::kKeyCount; ++steps) {
        const int next = keys[key].*field;
        if (next == key) break;
        key = next;
    }
    return key;
}

// The key a navigation key moves the bar to, or -1 for other codes.
int moved(const picture::PictureKeys& keys, int key, int code) {
    const picture::PictureKey& k = keys[key];
    switch (code) {
        case kKeyLeft:
            return k.left;
        case kKeyRight:
            return k.right;
        case kKeyUp:
            return k.up;
        case kKeyDown:
            return k.down;
        case kKeyHome:
            return follow(keys, key, &picture::PictureKey::left);
        case kKeyEnd:
            return follow(keys, key, &picture::PictureKey::right);
        case kKeyCtrlHome:
            return follow(keys, kCtrlHomeKey, &picture::PictureKey::left);
        case kKeyCtrlEnd:
            return follow(keys, 0, &picture::PictureKey::right);
        case kKeyTab:
            return key < image::kKeyCount - 1 ? key + 1 : key;
        case kKeyShiftTab:
            return key > 0 ? key - 1 : key;
    }
    return -1;
}

// Length 0 leaves no bar visible while the current key has no label, as after Tab onto such a key.
void show_bar(int handle, const picture::PictureKey& k) {
    if (!k.on_picture()) {
        txcursor(handle, 0, kColText);
        return;
    }
    locate(handle, k.row, k.column);
    txcursor(handle, static_cast<int>(std::strlen(k.label())), kColText);
}

}  // namespace

// Whoever calls this must close the frame it returns; closing also removes the mouse regions of
// the labels.
int draw_picture() {
    const picture::FrameLayout& layout = picture::kFrames[model_index()];
    FrameDescriptor d;
    d.row = kFrameRow;
    d.column = static_cast<int16_t>(layout.column);
    d.height = kFrameHeight;
    d.width = static_cast<uint8_t>(layout.width);
    d.text_attr = kFrameText;
    d.border_attr = kFrameBorder;
    d.flags = kBorderSingle | kCloseBox;
    d.title = layout.title;
    const int handle = _frame(kOpOpen, &d, 0);
    if (handle < 0) return handle;
    // The module lines go first because labels of module keys such as M1H lie on the same rows;
    // drawn later, the lines would paint over the labels' own colours.
    for (size_t i = 0; i < picture::kModuleLines.size(); ++i) {
        locate(handle, picture::kModuleFirstRow + static_cast<int>(i), layout.module_indent);
        printl_n(handle, kModuleColour, picture::kModuleLines[i].data(),
                 picture::kModuleLines[i].size());
    }
    const picture::PictureKeys& keys = current_keys();
    for (int key = 0; key < image::kKeyCount; ++key) {
        const picture::PictureKey& k = keys[key];
        if (!k.on_picture()) continue;
        locate(handle, k.row, k.column);
        const int length = printl(handle, key_assignments[key] ? kColBorder : kColText, k.label());
        // Clicks come back from wait_key as this region's code, from which get_key_pos subtracts
        // kKeyCodeBase again: 10037 is key 37.
        MouseRegion r;
        r.row = k.row;
        r.column = k.column;
        r.height = 1;
        r.width = static_cast<uint8_t>(length);
        r.code = static_cast<uint16_t>(image::kKeyCodeBase + key);
        mousekey(handle, kMkRegister, &r);
    }
    return handle;
}

// Each turn shows the bar, waits for one code and tries it in a fixed order: navigation, Enter, a
// click on a label, a release, the ignored codes. What is left over ends the picture and is
// returned unchanged. `result` has no start value, so each way out of the loop must set it.
int get_key_pos() {
    const picture::PictureKeys& keys = current_keys();
    int key = picture_key >= 0 && picture_key < image::kKeyCount ? picture_key : 0;
    // Switching models can leave `picture_key` on a key the new model lacks. For example key 15
    // (A16) is missing on a model with twelve keys per row, and its left link leads to key 11
    // (A12).
    if (!keys[key].on_picture()) key = keys[key].left;
    const int handle = draw_picture();
    // Leaves before the help reference is replaced, so the caller sees an Esc and unchanged help.
    if (handle < 0) return kKeyEsc;
    const char* saved_help = help_reference;
    help_reference = get_help_text(kHelpPicture);
    int clicked = -1;  // the key a left press went down on, until the release
    int result;
    for (;;) {
        picture_key = key;
        show_bar(handle, keys[key]);
        const int code = wait_key(kKeyWaitPlain, nullptr);
        const int moved_to = moved(keys, key, code);
        const int code_key = code - image::kKeyCodeBase;
        if (moved_to >= 0) {
            key = moved_to;
            clicked = -1;
        } else if (code == kKeyEnter) {
            result = image::kKeyCodeBase + key;
            break;
        } else if (code_key >= 0 && code_key < image::kKeyCount && keys[code_key].on_picture()) {
            // The press only marks the key and moves the bar; the choice is made on release, so
            // dragging to another label changes it.
            key = clicked = code_key;
        } else if (code == kKeyMouseUp && clicked >= 0) {
            // Must be tested before ignored(), which also accepts kKeyMouseUp. With no key marked
            // the release falls through to there and is passed over.
            result = image::kKeyCodeBase + clicked;
            break;
        } else if (ignored(code)) {
            // A press that ends off the keys chooses nothing.
            if (code == kKeyInside || code == kKeyMouseRelease || code == kKeyMouseLeft)
                clicked = -1;
        } else {
            result = code;
            break;
        }
    }
    picture_key = key;
    help_reference = saved_help;
    frame(handle, kOpClose, nullptr, 0);
    return result;
}

const char* number_to_key_pos(int code) {
    const int key = code - image::kKeyCodeBase;
    if (key < 0 || key >= image::kKeyCount) return "???";
    return current_keys()[key].name.data();
}

// Without the first test an empty name would match the first key that has no position. Matching is
// exact, so "b01" and "B01 " both give 0.
int key_pos_to_number(std::string_view name) {
    if (name.empty()) return 0;
    const picture::PictureKeys& keys = current_keys();
    for (int key = 0; key < image::kKeyCount; ++key) {
        if (name == keys[key].name.data()) return image::kKeyCodeBase + key;
    }
    return 0;
}

}  // namespace editor
