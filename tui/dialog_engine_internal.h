// The dialog engine's working state, shared by its layout and its run loop.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tui/dialog_engine.h"

namespace tui {

struct FieldPos {
    int row = 0;
    int column = 0;
    int field = 0;
    int option = 0;
};

struct ButtonPos {
    bool present = false;
    int row = 0;
    int column = 0;  // frame column of the button's "@"
    int length = 0;  // cells from the "@" to the closing character
    int line = 0;
};

struct Dialog {
    int frame = 0;
    FormRecord* form = nullptr;
    FieldRecord* fields = nullptr;
    int count = 0;
    std::vector<std::string> save;               // values at the start of the call
    std::vector<std::string> extra_save;         // choice-list index texts at the start
    std::vector<std::vector<FieldPos>> options;  // positions per field
    std::vector<int> field_line;                 // template line of each field's first option
    std::array<int, 41> hot{};                   // hot-letter slots: key code or 0
    std::array<ButtonPos, 7> buttons{};
    int field = 0;    // current field
    int option = 0;   // current option within a choice group
    int button = -1;  // highlighted button, or -1
    bool menu = false;
    bool with_regions = true;  // the layout scan registers mouse regions
};

// The 41-slot index of a hot letter or key code, 40 when it has none.
int hot_slot_of_char(uint8_t c);
int hot_slot_of_code(int code);

// Scans every line: field positions, button positions, mouse regions, hot letters.
void layout_dialog(Dialog& d);
// Draws template line `line` (or every line for -1).
void draw_lines(const Dialog& d, int line);
// Redraws the line of field `field`.
void draw_field_line(const Dialog& d, int field);
// Shows or removes the highlight of button `b`.
void draw_button(const Dialog& d, int b, bool highlighted);

// Width of a choice group option's text as drawn (the number removed when unnumbered).
int option_text_width(const FieldRecord& f);
// True when options keep their numbers.
bool numbered();

}  // namespace tui
