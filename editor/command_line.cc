// Options and the file name of the editor's command line.
#include "editor/command_line.h"

#include <cctype>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "core/image_layout.h"
#include "core/models.h"
#include "core/settings.h"
#include "editor/files/file_commands.h"
#include "editor/menu_bar.h"
#include "editor/state.h"
#include "editor/undo.h"
#include "kblink/learn.h"
#include "kblink/link.h"
#include "platform/program_cli.h"
#include "tui/console_bios.h"

using namespace core;

using namespace kblink;

namespace editor {

namespace {

// Applies the command-line words to the editor's global settings and loads any file named among
// them. Each word is sorted into option or file name; an option is stripped of its sign, put in
// upper case and matched against the language names, the interface form and then the single
// letters. Words take effect strictly in the order given, and a request for help or a failed load
// ends the work at once, leaving earlier words applied.
constexpr const char* kUsage[] = {
    "Syntax: %8s [/nn] [/E] [/A] [/P] [/W] [/COMx:[9600,N,8,1]] [filename]\n",
    "                   ^     ^    ^    ^    ^    ^                   ^\n",
    "  support KEYB nn -+     |    |    |    |    |                   |\n",
    "  switch to expert mode -+    |    |    |    |                   |\n",
    "  switch to ASCII input mode -+    |    |    |                   |\n",
    "  use Windows kompatible commands -+    |    |                   |\n",
    "  switch to Cedrix keyboard layout ------+    |                   |\n",
    "  use COMx for Up- and Downloading-----------+                   |\n",
    "  load existing KTB file ----------------------------------------+\n",
};

// What --help prints; /? keeps the usage text above.
constexpr const char* kHelp =
    "Usage: KTBEDIT [OPTION]... [FILE]\n"
    "The key-table editor, full screen on a terminal of at least 80 columns and 25 rows.\n"
    "FILE (.KTB added when it has no extension) is loaded at once.\n"
    "\n"
    "Options:\n"
    "  /US /GR /FR /UK /SG /SF /IT /SP  the keyboard language\n"
    "  /E              expert mode: free levels, more defaults\n"
    "  /A              type assignments as ASCII characters\n"
    "  /P              model Cedar;  /M /X /J /I /C  models Alder, Birch, Dogwood, Elm, Fir\n"
    "  /W              wrap keyboard commands in LED commands\n"
    "  /COM1[:FORMAT], /COM2[:FORMAT]\n"
    "                  the keyboard on a serial port (default format 9600,O,8,1, odd\n"
    "                  parity; ? learns it); else on the cable\n"
    "  /K              no extended keyboard services\n"
    "  /!              show free memory after every command\n"
    "  /? /H           the short usage text\n"
    "  --help          this help;  --version  the version\n"
    "\n"
    "The keyboard: KTBKBD (the cable), KTBCOM1 and KTBCOM2 (the serial ports). Also read:\n"
    "KTBCFG (the configuration file), KTBHELP (the help file), KTBPRN (the printer).\n"
    "\n"
    "Examples:\n"
    "  KTBEDIT till.ktb\n"
    "  KTBEDIT /GR /E till.ktb\n"
    "  KTBEDIT /COM1:9600,O,8,1 till.ktb\n"
    "\n"
    "See man KTBEDIT.\n";

std::string usage_line(size_t i) {
    char line[160];
    std::snprintf(line, sizeof line, kUsage[i], program_base_name().c_str());
    return line;
}

// An option begins with "-", or with "/" when the word holds no further "/" (so absolute
// paths stay file names).
bool is_option(std::string_view w) {
    // A lone "-" or "/" has no option text and is taken as a file name.
    if (w.size() < 2) return false;
    return w[0] == '-' || (w[0] == '/' && w.find('/', 1) == std::string_view::npos);
}

// The option's text after its sign, upper case; "-h" becomes "?".
std::string option_text(std::string_view w) {
    if (w == "-h") return "?";
    std::string s(w.substr(1));
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The model number is kept in `matrix_size`.
void set_model(int model) {
    matrix_size = static_cast<uint16_t>(model);
}

// Applies one option; false when it asks for the usage text. An option the editor does not
// know is ignored with a warning.
bool apply_option(const std::string& word) {
    const std::string o = option_text(word);
    if (o == "?" || o == "H") return false;
    for (int i = 0; i < image::kLanguageCount; ++i) {
        if (o == image::kLanguageNames[static_cast<size_t>(i)]) {
            language = static_cast<uint8_t>(i);
            shift_lock = image::usual_shift_lock(i) ? 1 : 0;
            return true;
        }
    }
    if (o.size() > 1 && o[0] == 'C') {
        com_parameter_string = o;
        parse_use_interface(use_interface, com_parameter_string);
        return true;
    }
    if (o.size() != 1) {
        cli::warn_ignored_option(word);
        return true;
    }
    switch (o[0]) {
        case 'E':
            expert_mode = 1;
            break;
        case 'A':
            input_mode = 2;
            break;
        case 'P':
            set_model(kModelCedar);
            break;
        case 'W':
            msdos_mode = 0;
            break;
        case 'M':
            set_model(0);
            break;
        case 'X':
            set_model(1);
            break;
        case 'J':
            set_model(kModelDogwood);
            break;
        case 'I':
            set_model(4);
            break;
        case 'C':
            set_model(5);
            break;
        case 'K':
            tui::no_mf_bios = 1;
            break;
        case '!':
            display_mem_info = 1;
            break;
        default:
            cli::warn_ignored_option(word);
            break;
    }
    return true;
}

}  // namespace

// Writes the usage text to the error output.
static void print_usage() {
    for (size_t i = 0; i < std::size(kUsage); ++i) std::fputs(usage_line(i).c_str(), stderr);
}

int process_command_line(const std::vector<std::string>& words) {
    // The "--" words first: --help and --version, and one the editor does not know, end the
    // program before any option takes effect or any file is loaded.
    std::vector<const char*> argv{"KTBEDIT"};
    for (const std::string& w : words) argv.push_back(w.c_str());
    const std::string first = usage_line(0);
    if (const int rc =
            cli::long_options(static_cast<int>(argv.size()), argv.data(), {kHelp, first, 1});
        rc >= 0)
        return rc;
    for (const std::string& w : words) {
        if (is_option(w)) {
            if (!apply_option(w)) {
                print_usage();
                return 1;
            }
            continue;
        }
        if (!load_table_file(w, false)) return 1;
        enable_write_keytable();
        // The file's content as loaded: options after its name change the table against it.
        undo_reset();
    }
    return -1;
}

}  // namespace editor
