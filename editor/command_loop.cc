// The command loop and the table from key codes to commands.
#include "editor/command_loop.h"

#include <array>
#include <string>

#include "core/defaults.h"
#include "core/image_layout.h"
#include "core/image_writer.h"
#include "core/key_table.h"
#include "core/models.h"
#include "core/settings.h"
#include "editor/convert/convert_table.h"
#include "editor/files/file_commands.h"
#include "editor/keys/key_editor.h"
#include "editor/listing/listing.h"
#include "editor/menu_bar.h"
#include "editor/picture/picture_file.h"
#include "editor/screen/info_box.h"
#include "editor/screen/messages.h"
#include "editor/screen/size_display.h"
#include "editor/screen/status_line.h"
#include "editor/settings/settings_dialogs.h"
#include "editor/state.h"
#include "editor/undo.h"
#include "tui/help.h"
#include "tui/keys.h"

using namespace core;

namespace editor {

namespace {

// Waits for key codes in menu mode and runs the command that belongs to each. A code passes from
// the loop through run_command to dispatch, which finds it in the table, calls its function and
// hands back a flag for the size check. The screen is brought up to date only after that check.
// Commands share the table and settings through globals, and those that alter keys report it
// through `modified`.
constexpr int kNoSizeCheck = -1;

constexpr uint16_t kKeyUndo = tui::kKeyCtrlA + 'Z' - 'A';  // Ctrl+Z
constexpr uint16_t kKeyRedo = tui::kKeyCtrlA + 'Y' - 'A';  // Ctrl+Y

// Shown in place of the function-key line once the command has run (the undo messages).
std::string status_message;

// One entry of the command table: the key code, what it runs, the flag of the size check
// afterwards (or none), the name of its undo steps and whether they name the keys changed.
struct Command {
    uint16_t code;
    void (*run)();
    int size_flag;
    const char* name;
    bool names_keys = false;
};

void add_defaults() {
    if (current_model().own_defaults) load_defaults(1);
}
void copy_or_swap(int copy) {
    copy_keys_command(copy);
}

constexpr Command kCommands[] = {
    {kKeySave, command_save, 0, "Save"},
    {kCmdSaveAs, command_save_as, 0, "Save as"},
    {kKeyOpen, command_open, 1, "Open"},
    {kCmdNew, command_new, 1, "New"},
    {kCmdReadKeytable, command_read_keytable, 1, "Read keytable"},
    {kCmdWriteKeytable, command_write_keytable, kNoSizeCheck, "Write keytable"},
    {kCmdUseInterface, command_use_interface, kNoSizeCheck, "Use interface"},
    {kKeyKeys, [] { edit_string(0); }, 1, "Keys", true},
    {kKeyModules, [] { edit_string(1); }, 1, "Modules", true},
    {kKeyFlags, [] { edit_special_flags(); }, 0, "Special flags"},  // expert mode only
    {kCmdHotkey0, [] { edit_hotkey(0); }, 0, "Hotkey 0"},
    {kCmdHotkey1, [] { edit_hotkey(1); }, 0, "Hotkey 1"},
    {kCmdInterface, [] { edit_interface(); }, 0, "Interface"},
    {kCmdSound, [] { edit_sound(); }, 0, "Sound"},
    {kCmdRepeatDelay, [] { edit_repeat_delay(); }, 0, "Repeat/Delay"},
    {kCmdSlowOutput, [] { edit_slow_output_speed(); }, 0, "SlowOutputSpeed"},
    {kCmdConvertTable, show_convert_table, 0, "ASCII-Convert-Table"},
    {kCmdInputMode, [] { edit_input_mode(); }, kNoSizeCheck, "Input mode"},
    {kCmdMatrixSize, [] { edit_matrix_size(); }, kNoSizeCheck, "Matrix size"},
    {kCmdKeybLanguage, [] { edit_keyb_language(); }, kNoSizeCheck, "KEYB language"},
    {kCmdSaveConfig, command_save_configuration, kNoSizeCheck, "Save Configuration"},
    {kKeyList, show_listing, kNoSizeCheck, "List", true},
    {kCmdListPrinter, [] { print_listing(current_file_name.c_str()); }, kNoSizeCheck,
     "List Printer"},
    {kCmdListFile, [] { write_listing_file(current_file_name.c_str()); }, kNoSizeCheck, "KTS-File"},
    {kCmdListPicture, [] { write_picture_file(current_file_name.c_str()); }, kNoSizeCheck,
     "SVG picture"},
    {kCmdAddDefaults, add_defaults, 1, "Add default key assignment"},
    {kCmdProtectAll, [] { protect_all_keys(); }, 0, "Protect all keys"},
    {kCmdUnprotectAll, [] { unprotect_all_keys(); }, 0, "Unprotect all keys"},
    {kCmdCopyKey, [] { copy_or_swap(1); }, 0, "Copy key", true},
    {kCmdSwapKeys, [] { copy_or_swap(0); }, 0, "Swap keys", true},
    {kCmdHelpIndex, tui::show_help_index, kNoSizeCheck, "Help Index"},
    {kCmdHelpOverview, tui::show_help_overview, kNoSizeCheck, "Help Overview"},
    {kCmdInfo, [] { show_info_box(); }, kNoSizeCheck, "Info"},
    {kKeyUndo, [] { status_message = undo_step(); }, 0, "Undo"},
    {kKeyRedo, [] { status_message = redo_step(); }, 0, "Redo"},
};

// Runs the command of `code`, recording its change of the table as an undo step; returns the
// flag of the size check it wants afterwards.
int dispatch(int code) {
    if (code == kKeyFlags && !expert_mode) return kNoSizeCheck;
    for (const Command& c : kCommands) {
        if (c.code == code) {
            undo_begin(c.name, c.names_keys);
            c.run();
            undo_end();
            follow_file_state();
            return c.size_flag;
        }
    }
    return kNoSizeCheck;
}

}  // namespace

void run_command(int code) {
    show_help_line(kShortHelpLine);
    const int size_flag = dispatch(code);
    // The free count and the modified mark always follow the command.
    if (size_flag != kNoSizeCheck) {
        check_ktb_size(size_flag);
    } else {
        show_free_bytes();
    }
    show_help_line(status_message.empty() ? kFullHelpLine : (" " + status_message).c_str());
    status_message.clear();
    show_file_name();
    apply_menu_rules();
    show_heap_line();
}

void command_loop() {
    for (;;) {
        tui::help_reference = tui::get_help_text(1000);
        const int code = tui::wait_key(tui::kKeyWaitMenu, nullptr);
        if (code == tui::kKeyEsc || code == kKeyExit) {
            if (confirm_leave()) return;
            show_help_line(kFullHelpLine);
            show_file_name();
            show_free_bytes();
            apply_menu_rules();
            continue;
        }
        run_command(code);
    }
}

}  // namespace editor
