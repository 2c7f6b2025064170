// Numbered texts: library texts, menu texts from the help file with built-in defaults, and
// the helpers that let the help file replace menu and dialog wording.
#include "tui/menu_text.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <string>

#include "tui/dialog_engine.h"
#include "tui/frame.h"
#include "tui/help.h"
#include "tui/print.h"

namespace tui {

namespace {

struct BuiltIn {
    int number;
    const char* text;
};

constexpr BuiltIn kBuiltIn[] = {
    {1, "Halv Programmer KTB"},
    {2, "Key table editor for programmable keyboards"},
    {3, "F10 or Alt opens the menu, F1 shows help"},
    {1001, "Do you want to exit (Y/n) ? "},
    {1003,
     "The current KTB table is modified and not saved.\nDo you want to save the table (Y/n) ? "},
    {1005, "The KTB file exists.\nOverwrite (Y/n) ? "},
    {1008, "Some keys are unassigned.\nDo you want to write the table (Y/n) ? "},
};

// Help texts with their trailing control character removed, by number. A text once handed
// out is never freed or moved: menu items and template lines keep pointers to it.
std::map<int, std::list<std::string>>& trimmed_texts() {
    static std::map<int, std::list<std::string>> texts;
    return texts;
}

}  // namespace

const char* library_text(int number) {
    switch (number) {
        case 1:
            return "Enter";
        case 2:
            return "Esc=Cancel";
        case 3:
            return help_reference ? "F1=Help" : "";
        case 4:
            return "DOS-command";
        case 5:
            return "TSR-Program not installed, hit any key to continue !";
        default:
            return "";
    }
}

const char* get_menu_text(int number) {
    const char* none = get_help_text(INT_MIN);
    const char* text = get_help_text(number);
    if (text && text != none) {
        std::string t = text;
        if (!t.empty() && static_cast<uint8_t>(t.back()) < 32) t.pop_back();
        std::list<std::string>& versions = trimmed_texts()[number];
        if (versions.empty() || versions.back() != t) versions.push_back(std::move(t));
        return versions.back().c_str();
    }
    for (const BuiltIn& b : kBuiltIn) {
        if (b.number == number) return b.text;
    }
    return nullptr;
}

void set_menu_text(int number, const char*& target) {
    if (const char* t = get_menu_text(number)) target = t;
}

void set_menu_byte(int number, uint8_t& target) {
    const char* t = get_menu_text(number);
    if (!t) return;
    char* end = nullptr;
    const long v = std::strtol(t, &end, 10);
    if (end != t && v >= 1 && v <= 79) target = static_cast<uint8_t>(v);
}

void fit_frame_width(const FormRecord* form, FrameDescriptor* d) {
    if (!form || !d) return;
    int longest = 0;
    for (int i = 0; i < form->line_count; ++i) {
        longest = std::max(longest, length_without_tildes(form->lines[i]));
    }
    const int column = form->column_offset;
    int width = column + 2 + std::max(d->width - column - 2, longest);
    if (d->title) {
        // The title is centred between blanks; beside a close box ("[■]" in columns 3-5) it
        // needs room on both sides so that it starts after the box.
        const int title = static_cast<int>(std::strlen(d->title));
        width = std::max(width, title + ((d->flags & kCloseBox) ? 12 : 6));
    }
    d->width = static_cast<uint8_t>(std::min(width, 255));
}

}  // namespace tui
