// The keyboard picture: drawing the current model with its module lines and labels, walking
// the keys with the bar, and the position names of key numbers.
#include "editor/picture.h"

#include <cstring>

#include "core/key_table.h"
#include "core/settings.h"
#include "editor/picture_layout.h"
#include "editor/picture_table.h"
#include "editor/state.h"
#include "tui/frame.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "tui/mouse.h"
#include "tui/print.h"

using namespace tui;

namespace {

constexpr int kHelpPicture = 2120;
constexpr int kFrameRow = 4, kFrameHeight = 14;
constexpr uint8_t kFrameText = 0x17, kFrameBorder = 0x1F;
constexpr int kModuleColour = 0x13;
constexpr int kCtrlHomeKey = 124;

// Takes the model from the low byte of `matrix_size` and falls back to model 1 when the number is
// too high for the tables, so the result can index them. For example 0x0103 gives 3.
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
        case kKeyF1 + 4:  // F5
        case kKeyPgDn:
        case kKeyPgUp:
        case kKeyCtrlNav + 2:  // Ctrl+Down
        case kKeyCtrlPgDn:
        case kKeyCtrlRight:
        case kKeyCtrlNav + 8:  // Ctrl+Up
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
    // Typed characters fall in the first range, so an 'x' (120) does not close the picture; the
    // second covers the menu titles.
    return (code >= 32 && code <= 511) || (code >= kKeyMenuTitle && code <= kKeyMenuTitle + 254);
}

// Follows one neighbour field until a key is its own neighbour there.
template <typename Field>
int follow(const picture::PictureKeys& keys, int key, Field field) {
    // The walk normally stops at a key that links to itself; the step limit ends it even if the
    // links form a ring.
    for (int steps = 0; steps < image::kKeyCount; ++steps) {
        const int next = keys[key].*field;
        if (next == key) break;
        key = next;
    }
    return key;
}

// A key without a label has no usable row and column, so it gets a bar of length 0 instead of one
// at a stray position.
void show_bar(int handle, const picture::PictureKey& k) {
    if (!k.on_picture()) {
        txcursor(handle, 0, kColText);
        return;
    }
    locate(handle, k.row, k.column);
    txcursor(handle, static_cast<int>(std::strlen(k.label())), kColText);
}

}  // namespace

// The caller has to close the returned frame. A negative handle from _frame is passed on before
// anything is drawn or registered.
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
        const int length = printl(handle, belegungstext[key] ? kColBorder : kColText, k.label());
        // The label doubles as a mouse region whose code is the key number plus kKeyCodeBase. That
        // is how a click reaches GetKeypos as a key, so both places must use the same base. The
        // width is what printl returned for the label.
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

// Reads one code per turn, which moves the bar, notes a click or sets `result`; 0 means undecided
// and keeps the loop running. The bar position is kept in `picture_key`, so the next call starts
// where this one ended.
int GetKeypos() {
    const picture::PictureKeys& keys = current_keys();
    int key = picture_key >= 0 && picture_key < image::kKeyCount ? picture_key : 0;
    // The remembered key may not exist on the current model. Just one step to the left is taken,
    // so the left link of such a key has to lead to one on the picture.
    if (!keys[key].on_picture()) key = keys[key].left;
    const int handle = draw_picture();
    // Reported like Esc. The help reference is still untouched here, so there is nothing to
    // restore.
    if (handle < 0) return kKeyEsc;
    const char* saved_help = hilfsverweis;
    hilfsverweis = GetHelpText(kHelpPicture);
    int clicked = -1;
    int result = 0;
    while (result == 0) {
        picture_key = key;
        show_bar(handle, keys[key]);
        const int code = _taste(kTastePlain, nullptr);
        const picture::PictureKey& k = keys[key];
        int moved_to = -1;
        switch (code) {
            case kKeyLeft:
                moved_to = k.left;
                break;
            case kKeyRight:
                moved_to = k.right;
                break;
            case kKeyUp:
                moved_to = k.up;
                break;
            case kKeyDown:
                moved_to = k.down;
                break;
            case kKeyHome:
                moved_to = follow(keys, key, &picture::PictureKey::left);
                break;
            case kKeyEnd:
                moved_to = follow(keys, key, &picture::PictureKey::right);
                break;
            case kKeyCtrlNav + 7:  // Ctrl+Home
                // Starts from a fixed key rather than from the bar, so the target is the same
                // wherever the bar stands.
                moved_to = follow(keys, kCtrlHomeKey, &picture::PictureKey::left);
                break;
            case kKeyCtrlNav + 1:  // Ctrl+End
                moved_to = follow(keys, 0, &picture::PictureKey::right);
                break;
            case kKeyTab:
                // Tab counts key numbers instead of following links, so it can stop on a key
                // without a label; Enter then still returns that key's number.
                moved_to = key < image::kKeyCount - 1 ? key + 1 : key;
                break;
            case kKeyShiftTab:
                moved_to = key > 0 ? key - 1 : key;
                break;
            case kKeyEnter:
                result = image::kKeyCodeBase + key;
                break;
            default:
                // A press on a label moves the bar and remembers the key, and a further label
                // reported before the release replaces it. The kKeyMouseUp test has to come before
                // ignored(), which accepts that code too and would swallow the choice.
                if (code >= image::kKeyCodeBase && code < image::kKeyCodeBase + image::kKeyCount &&
                    keys[code - image::kKeyCodeBase].on_picture()) {
                    key = clicked = code - image::kKeyCodeBase;
                } else if (code == kKeyMouseUp && clicked >= 0) {
                    result = image::kKeyCodeBase + clicked;
                } else if (ignored(code)) {
                    // A press that ends off the keys chooses nothing.
                    if (code == kKeyInside || code == kKeyMouseRelease || code == kKeyMouseLeft)
                        clicked = -1;
                } else {
                    result = code;
                }
        }
        // A keyboard move drops the pending click, so a release that follows it does not choose
        // the key pressed earlier.
        if (moved_to >= 0) key = moved_to, clicked = -1;
    }
    picture_key = key;
    hilfsverweis = saved_help;
    frame(handle, kOpClose, nullptr, 0);
    return result;
}

const char* NumberToKeyPos(int code) {
    const int key = code - image::kKeyCodeBase;
    if (key < 0 || key >= image::kKeyCount) return "???";
    return current_keys()[key].name.data();
}

// An empty name is refused first because it would match the first key without a position. The
// comparison is exact, including case. A result of 0 cannot be mistaken for key 0, which is
// returned as kKeyCodeBase.
int KeyPosToNumber(std::string_view name) {
    if (name.empty()) return 0;
    const picture::PictureKeys& keys = current_keys();
    for (int key = 0; key < image::kKeyCount; ++key) {
        if (name == keys[key].name.data()) return image::kKeyCodeBase + key;
    }
    return 0;
}
