// The main frame's menu bar: its titles and items with their command codes, the Defaults menu
// form on `defaults_info`, and the rules that enable items.
#pragma once

#include <cstdint>

#include "tui/menu_types.h"

namespace editor {

// Command codes of the menu items (the function-key items return their key codes).
enum EditorCommand : uint16_t {
    kCmdInfo = 2000,
    kCmdCloseMenu = 2001,  // the system menu's Cancel: no command
    kCmdHotkey0 = 2011,
    kCmdHotkey1 = 2012,
    kCmdInterface = 2013,
    kCmdSound = 2014,
    kCmdRepeatDelay = 2015,
    kCmdSlowOutput = 2016,
    kCmdConvertTable = 2017,
    kCmdHelpIndex = 2020,
    kCmdHelpOverview = 2021,
    kCmdInputMode = 2030,
    kCmdMatrixSize = 2031,
    kCmdKeybLanguage = 2032,
    kCmdSaveConfig = 2033,
    kCmdListPrinter = 2041,
    kCmdListFile = 2042,
    kCmdListPicture = 2043,
    kCmdAddDefaults = 2060,
    kCmdProtectAll = 2061,
    kCmdUnprotectAll = 2062,
    kCmdCopyKey = 2063,
    kCmdSwapKeys = 2064,
    kCmdNew = 2090,
    kCmdSaveAs = 2091,
    kCmdReadKeytable = 2092,
    kCmdWriteKeytable = 2093,
    kCmdUseInterface = 2094,
};

// Key codes that are commands of their own.
enum EditorKey : uint16_t {
    kKeySave = 1002,     // F2
    kKeyOpen = 1003,     // F3
    kKeyKeys = 1004,     // F4
    kKeyList = 1005,     // F5
    kKeyModules = 1024,  // Shift+F4
    kKeyFlags = 1025,    // Shift+F5
    kKeyExit = 1224,     // Alt+X
};

// The menu list of the main frame.
const tui::MenuTitle* editor_menu();
// Puts every item back to its start state (Save, Save as, Write keytable disabled) and the
// Defaults menu to its short form.
void reset_editor_menu();
// Enables Write keytable (after Open, New and a command-line load).
void enable_write_keytable();
// Enables Save, Save as and Write keytable.
void enable_saving();
// Applies the rules that follow the table and the model: saving once `modified` is set, the
// hot keys unless the model is Cedar, Add default key assignment for models with defaults of
// their own; the Defaults menu gets its expert entries in expert mode.
void apply_menu_rules();
// True when the item with that code is enabled (0 when no item has it).
bool menu_item_enabled(uint16_t code);
// Number of entries of the Defaults menu (11, or 14 in expert mode).
int defaults_menu_size();

}  // namespace editor
