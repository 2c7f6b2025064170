// Start-up of the editor and its end.
#include "editor/startup.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/image_layout.h"
#include "core/key_table.h"
#include "core/settings.h"
#include "editor/command_line.h"
#include "editor/command_loop.h"
#include "editor/menu_bar.h"
#include "editor/screen/info_box.h"
#include "editor/screen/messages.h"
#include "editor/screen/size_display.h"
#include "editor/screen/status_line.h"
#include "editor/settings/config_file.h"
#include "editor/state.h"
#include "editor/transfer/link_output.h"
#include "editor/undo.h"
#include "kblink/link.h"
#include "platform/files.h"
#include "tui/console_bios.h"
#include "tui/frame.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "tui/menu_types.h"

using namespace core;

using namespace kblink;

#ifndef KTB_DATADIR
#define KTB_DATADIR "/usr/local/share/ktb"
#endif
#ifndef KTB_RELATIVE_DATADIR
#define KTB_RELATIVE_DATADIR "share/ktb"
#endif

using namespace tui;

namespace editor {

namespace {

constexpr int kMainRows = 25, kMainColumns = 80;
constexpr int kMenuHelp = 1010;  // help texts 1010-1017: the menus from File to the system menu
constexpr uint8_t kBackground = 0xB1;

// True when the file exists under that name in any case.
bool readable(const std::string& path) {
    return access(platform::resolve_dos_name(path).c_str(), R_OK) == 0;
}

void open_main_screen() {
    FrameDescriptor d;
    d.height = kMainRows;
    d.width = kMainColumns;
    d.text_attr = 0x17;
    d.border_attr = 0x1F;
    d.flags = kBorderDouble | kFixed;
    d.menu = editor_menu();
    main_frame_handle = _frame(kOpOpen, &d, 0);
    // Cells count from 1, so rows 2 to 24 and columns 2 to 79 fill the inside and leave the border
    // as drawn.
    for (int row = 2; row < kMainRows; ++row) {
        for (int column = 2; column < kMainColumns; ++column) {
            // Attribute in the high byte, character in the low one; << binds before |, so each
            // cell is 0x17B1.
            frame_cell(main_frame_handle, row, column) =
                static_cast<uint16_t>(kBackground | 0x17 << 8);
        }
    }
    refresh_frame_cells(main_frame_handle, 2, 2, kMainRows - 1, kMainColumns - 1);
}

}  // namespace

std::string help_file_path() {
    if (const char* env = std::getenv("KTBHELP")) return env;
    // Beside the program, then in the data directory of the tree the program sits in (so an
    // installed tree works wherever it was put), then in the configured one.
    const std::string file = program_base_name();
    const std::string named = file + ".H" + std::string(image::kLanguageNames[language & 7]);
    const std::string beside = program_directory() + "/";
    const std::string relative = beside + "../" + KTB_RELATIVE_DATADIR + "/";
    const std::string configured = std::string(KTB_DATADIR) + "/";
    for (const std::string& dir : {beside, relative, configured}) {
        for (const std::string& name : {dir + named, dir + file + ".HLP"}) {
            if (readable(name)) return platform::resolve_dos_name(name);
        }
    }
    return beside + file + ".HLP";
}

int run_ktbedit(const std::vector<std::string>& args, const std::function<void()>& open_screen) {
    program_path = args.empty() ? "KTBEDIT" : args[0];
    msdos_mode = 1;
    current_file_name = "*.ktb";
    clear_table();
    init_hotkeys();
    init_sound();
    reset_editor_menu();
    read_configuration();
    const std::vector<std::string> words(args.size() > 1 ? args.begin() + 1 : args.end(),
                                         args.end());
    if (const int code = process_command_line(words); code >= 0) return code;
    // Without a file the history starts on the table as the command line left it; a file's
    // content was taken as it was read, so options after its name mark the table. Both before
    // the first screen shows the mark.
    if (!has_file_name()) undo_reset();

    // The note stands on the terminal while the help file loads and is wiped after it, so it
    // is neither left behind after exit nor written where no terminal is (the editor then
    // stops, saying it needs one).
    const bool on_terminal = isatty(STDOUT_FILENO) == 1;
    if (on_terminal) {
        std::fputs("loading ...", stdout);
        std::fflush(stdout);
    }
    read_help_file(help_file_path().c_str());
    if (on_terminal) {
        std::fputs("\r           \r", stdout);
        std::fflush(stdout);
    }

    if (open_screen) open_screen();
    key_wait_seconds = 1;
    wait_key(kKeyWaitInstall, nullptr);
    menu_help_base = kMenuHelp;
    apply_menu_rules();
    open_main_screen();
    install_link_output();
    show_info_box();
    key_wait_seconds = 0;
    show_help_line(kFullHelpLine);
    show_file_name();
    check_ktb_size(1);
    show_heap_line();

    command_loop();

    while (top_frame != 0) _frame(kOpClose, nullptr, 0);
    main_frame_handle = 0;
    wait_key(kKeyWaitRemove, nullptr);
    kblink::reset();
    return 0;
}

}  // namespace editor
