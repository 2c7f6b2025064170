// The command loop and the table from key codes to commands.
#include "editor/command_loop.h"

#include <array>

#include "core/defaults.h"
#include "core/image_layout.h"
#include "core/image_writer.h"
#include "core/key_table.h"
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

// Runs the command; returns the flag of the size check it wants afterwards.
int dispatch(int code) {
    switch (code) {
        case kKeySave:
            command_save();
            return 0;
        case kCmdSaveAs:
            command_save_as();
            return 0;
        case kKeyOpen:
            command_open();
            return 1;
        case kCmdNew:
            command_new();
            return 1;
        case kCmdReadKeytable:
            command_read_keytable();
            return 1;
        case kCmdWriteKeytable:
            command_write_keytable();
            return kNoSizeCheck;
        case kCmdUseInterface:
            command_use_interface();
            return kNoSizeCheck;
        case kKeyKeys:
            Edit_String(0);
            return 1;
        case kKeyModules:
            Edit_String(1);
            return 1;
        case kKeyFlags:
            if (!expert_mode) return kNoSizeCheck;
            Edit_SpecialFlags();
            return 0;
        case kCmdHotkey0:
            Edit_Hotkey(0);
            return 0;
        case kCmdHotkey1:
            Edit_Hotkey(1);
            return 0;
        case kCmdInterface:
            Edit_Interface();
            return 0;
        case kCmdSound:
            Edit_Sound();
            return 0;
        case kCmdRepeatDelay:
            Edit_RepeatDelay();
            return 0;
        case kCmdSlowOutput:
            Edit_SlowOutputSpeed();
            return 0;
        case kCmdConvertTable:
            Convert_Liste_to_Bildschirm();
            return 0;
        case kCmdInputMode:
            EditInputMode();
            return kNoSizeCheck;
        case kCmdMatrixSize:
            EditMatrixSize();
            return kNoSizeCheck;
        case kCmdKeybLanguage:
            EditKeybLanguage();
            return kNoSizeCheck;
        case kCmdSaveConfig:
            command_save_configuration();
            return kNoSizeCheck;
        case kKeyList:
            Liste_to_Bildschirm();
            return kNoSizeCheck;
        case kCmdListPrinter:
            Liste_to_Printer(current_file_name.c_str());
            return kNoSizeCheck;
        case kCmdListFile:
            Liste_to_File(current_file_name.c_str());
            return kNoSizeCheck;
        case kCmdAddDefaults:
            if (!current_model().own_defaults) return kNoSizeCheck;
            mark_if_changed([] { GetDefaults(1); });
            return 1;
        case kCmdProtectAll:
            mark_if_changed(ProtectAllKeys);
            return 0;
        case kCmdUnprotectAll:
            mark_if_changed(UnProtectAllKeys);
            return 0;
        case kCmdCopyKey:
        case kCmdSwapKeys:
            if (CopyKeys(code == kCmdCopyKey ? 1 : 0)) modified = 1;
            return 0;
        case kCmdHelpIndex:
            tui::HelpIndex();
            return kNoSizeCheck;
        case kCmdHelpOverview:
            tui::HelpOverview();
            return kNoSizeCheck;
        case kCmdInfo:
            Display_Info();
            return kNoSizeCheck;
        default:
            return kNoSizeCheck;
    }
}

}  // namespace

void run_command(int code) {
    DisplayHelpLine(kShortHelpLine);
    const int size_flag = dispatch(code);
    if (size_flag != kNoSizeCheck) check_ktb_size(size_flag);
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
            apply_menu_rules();
            continue;
        }
        run_command(code);
    }
}
