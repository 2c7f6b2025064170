// The menu-bar entry list a frame descriptor points at, and the entry points of the menu bar
// that the frames and the key wait call.
#pragma once

#include <cstdint>

namespace tui {

struct FieldRecord;  // dialog field record

// One pull-down item: "~" marks the hot letter; "@" alone is a separator line, "@" followed
// by text puts a separator above the item.
struct MenuItem {
    const char* text;
    uint16_t code;    // key code; 0-255 are key numbers translated through `bios_key_codes`
    uint8_t enabled;  // 0: dimmed and not selectable
};

// One menu-bar title. The entry with a null title ends the list; when it still has items it
// is the system menu.
struct MenuTitle {
    const MenuItem* items;
    const char* title;
    uint8_t count;
    FieldRecord* fields;  // non-null: the pull-down is a menu form
};

// True when the list ends with a system-menu entry.
bool has_system_menu(const MenuTitle* menu);

// Runs the menu bar for the key wait (F10, Alt going down, title clicks); returns the chosen
// code, or the code unchanged when the current frame has no menu.
int run_pulldown(int code);
// Help of the menus: while title t is highlighted or open, F1 shows help text
// menu_help_base + t (the system menu counts as the title after the last). 0: the help of
// the place the menu was opened from.
extern int menu_help_base;
// Draws a frame's menu bar and registers its mouse regions.
void draw_menu_bar(int handle);

// Frame row of a frame's menu bar: 1, or 2 below a title.
int menu_bar_row(int handle);
// The Alt key code a "~" hot letter in `text` stands for (0 when it has none).
int menu_hot_code(const char* text);
// The Alt key code of a typed letter, digit or umlaut, or 0.
int alt_code_of_char(int ch);
// The menu list a menu form belongs to: the running menu's, else the current frame's.
const MenuTitle* menu_of_dialog();

}  // namespace tui
