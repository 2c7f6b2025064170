// Options and the file name of the editor's command line.
#include "editor/command_line.h"

#include <cctype>
#include <cstdio>
#include <string_view>

#include "core/image_layout.h"
#include "core/models.h"
#include "core/settings.h"
#include "editor/file_commands.h"
#include "editor/menu_bar.h"
#include "editor/state.h"
#include "kblink/learn.h"
#include "kblink/link.h"
#include "tui/rk.h"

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

// An option begins with "-", or with "/" when the word holds no further "/" (so absolute
// paths stay file names).
bool is_option(std::string_view w) {
    // A lone "-" or "/" has no option text and is taken as a file name.
    if (w.size() < 2) return false;
    return w[0] == '-' || (w[0] == '/' && w.find('/', 1) == std::string_view::npos);
}

// The option's text after its sign, upper case; "-h" and "--help" become "?".
std::string option_text(std::string_view w) {
    // Tested before the sign is removed, because "--help" would otherwise become "-HELP", which no
    // option matches.
    if (w == "-h" || w == "--help") return "?";
    std::string s(w.substr(1));
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The model number is kept in `matrix_size`.
void set_model(int model) {
    matrix_size = static_cast<uint16_t>(model);
}

// Applies one option; false when it asks for the usage text.
bool apply_option(const std::string& o) {
    if (o == "?" || o == "H") return false;
    // The language names come first, so a name that begins with C is not mistaken for an interface
    // option. The shift lock follows the language chosen.
    for (int i = 0; i < image::kLanguageCount; ++i) {
        if (o == image::kLanguageNames[static_cast<size_t>(i)]) {
            language = static_cast<uint8_t>(i);
            shiftlock = image::usual_shift_lock(i) ? 1 : 0;
            return true;
        }
    }
    // The length test leaves a single C to the switch below, where it selects model 5. A longer
    // word is stored whole, so /com2:9600,n,8,1 becomes COM2:9600,N,8,1.
    if (o.size() > 1 && o[0] == 'C') {
        com_parameter_string = o;
        GetUseInterface(UseInterface, com_parameter_string);
        return true;
    }
    if (o.size() != 1) return true;  // unknown options are ignored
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
            break;
    }
    return true;
}

}  // namespace

void print_usage() {
    const std::string base = program_base_name();
    // Every line serves as a format with the same argument, though only the first uses it; a
    // percent sign added to the text must be doubled.
    for (const char* line : kUsage) std::fprintf(stderr, line, base.c_str());
}

int process_command_line(const std::vector<std::string>& words) {
    for (const std::string& w : words) {
        if (is_option(w)) {
            if (!apply_option(option_text(w))) {
                print_usage();
                return 1;
            }
            continue;
        }
        // With several file names each is loaded in turn, and the first failure ends the program
        // with exit code 1.
        if (!load_table_file(w, false)) return 1;
        enable_write_keytable();
        // A table just loaded counts as unchanged. This has to follow the load, and it also drops
        // a mark set before it.
        modified = 0;
    }
    return -1;
}
