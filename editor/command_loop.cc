// The command loop and the table from key codes to commands.
#include "editor/command_loop.h"

#include <array>

#include "core/defaults.h"
#include "core/image_layout.h"
#include "core/image_writer.h"
#include "core/key_table.h"
#include "core/models.h"
#include "core/settings.h"
#include "editor/convert_table.h"
#include "editor/file_commands.h"
#include "editor/info_box.h"
#include "editor/key_editor.h"
#include "editor/listing.h"
#include "editor/menu_bar.h"
#include "editor/messages.h"
#include "editor/settings_dialogs.h"
#include "editor/state.h"
#include "editor/status_line.h"
#include "editor/transfer.h"
#include "tui/help.h"
#include "tui/keys.h"

namespace {

constexpr int kNoSizeCheck = -1;

// Runs `change` and sets `modified` when the table's image came out different.
template <typename F>
void mark_if_changed(F change) {
    std::array<uint8_t, image::kMaxImageSize> before{}, after{};
    const int size_before = ToEEPROM(before);
    change();
    const int size_after = ToEEPROM(after);
    if (size_before != size_after || before != after) modified = 1;
}

// One entry of the command table: the key code, what it runs, and the flag of the size check
// afterwards (or none).
struct Command {
    uint16_t code;
    void (*run)();
    int size_flag;
};

void add_defaults() {
    if (current_model().own_defaults) mark_if_changed([] { GetDefaults(1); });
}
void copy_or_swap(int copy) {
    if (CopyKeys(copy)) modified = 1;
}

constexpr Command kCommands[] = {
    {kKeySave, command_save, 0},
    {kCmdSaveAs, command_save_as, 0},
    {kKeyOpen, command_open, 1},
    {kCmdNew, command_new, 1},
    {kCmdReadKeytable, command_read_keytable, 1},
    {kCmdWriteKeytable, command_write_keytable, kNoSizeCheck},
    {kCmdUseInterface, command_use_interface, kNoSizeCheck},
    {kKeyKeys, [] { Edit_String(0); }, 1},
    {kKeyModules, [] { Edit_String(1); }, 1},
    {kKeyFlags, [] { Edit_SpecialFlags(); }, 0},  // expert mode only
    {kCmdHotkey0, [] { Edit_Hotkey(0); }, 0},
    {kCmdHotkey1, [] { Edit_Hotkey(1); }, 0},
    {kCmdInterface, [] { Edit_Interface(); }, 0},
    {kCmdSound, [] { Edit_Sound(); }, 0},
    {kCmdRepeatDelay, [] { Edit_RepeatDelay(); }, 0},
    {kCmdSlowOutput, [] { Edit_SlowOutputSpeed(); }, 0},
    {kCmdConvertTable, Convert_Liste_to_Bildschirm, 0},
    // The model, the language and the lock mode are stored in the image.
    {kCmdInputMode, [] { mark_if_changed(EditInputMode); }, kNoSizeCheck},
    {kCmdMatrixSize, [] { mark_if_changed(EditMatrixSize); }, kNoSizeCheck},
    {kCmdKeybLanguage, [] { mark_if_changed(EditKeybLanguage); }, kNoSizeCheck},
    {kCmdSaveConfig, command_save_configuration, kNoSizeCheck},
    {kKeyList, Liste_to_Bildschirm, kNoSizeCheck},
    {kCmdListPrinter, [] { Liste_to_Printer(current_file_name.c_str()); }, kNoSizeCheck},
    {kCmdListFile, [] { Liste_to_File(current_file_name.c_str()); }, kNoSizeCheck},
    {kCmdAddDefaults, add_defaults, 1},
    {kCmdProtectAll, [] { mark_if_changed(ProtectAllKeys); }, 0},
    {kCmdUnprotectAll, [] { mark_if_changed(UnProtectAllKeys); }, 0},
    {kCmdCopyKey, [] { copy_or_swap(1); }, 0},
    {kCmdSwapKeys, [] { copy_or_swap(0); }, 0},
    {kCmdHelpIndex, tui::HelpIndex, kNoSizeCheck},
    {kCmdHelpOverview, tui::HelpOverview, kNoSizeCheck},
    {kCmdInfo, [] { Display_Info(); }, kNoSizeCheck},
};

// Runs the command of `code`; returns the flag of the size check it wants afterwards.
int dispatch(int code) {
    if (code == kKeyFlags && !expert_mode) return kNoSizeCheck;
    for (const Command& c : kCommands) {
        if (c.code == code) {
            c.run();
            return c.size_flag;
        }
    }
    return kNoSizeCheck;
}

}  // namespace

void run_command(int code) {
    DisplayHelpLine(kShortHelpLine);
    const int size_flag = dispatch(code);
    // The free count and the modified mark always follow the command.
    if (size_flag != kNoSizeCheck) {
        check_ktb_size(size_flag);
    } else {
        show_free_bytes();
    }
    DisplayHelpLine(kFullHelpLine);
    show_file_name();
    apply_menu_rules();
    show_heap_line();
}

void command_loop() {
    for (;;) {
        tui::hilfsverweis = tui::GetHelpText(1000);
        const int code = tui::_taste(tui::kTasteMenu, nullptr);
        if (code == tui::kKeyEsc || code == kKeyExit) {
            if (confirm_leave()) return;
            DisplayHelpLine(kFullHelpLine);
            show_file_name();
            show_free_bytes();
            apply_menu_rules();
            continue;
        }
        run_command(code);
    }
}
