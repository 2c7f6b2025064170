// tuishow's menu bar (File, Window, Options as a menu form, Help and a system menu) and the
// dialog that shows every field type of the form engine.
#include "tui/tuishow_forms.h"

#include <cstdio>
#include <cstring>

#include "tui/dialog_engine.h"
#include "tui/field_editor.h"
#include "tui/frame.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "tui/menu_text.h"
#include "tui/menu_types.h"
#include "tui/print.h"

using namespace tui;

namespace tuishow {

namespace {

// Holds the menu bar and the dialog as static tables, plus the buffers their fields edit.
// menu_list hands the menu tables to the main frame, and apply_options turns the option buffers
// into bits of parameter. run_dialog passes the form and its field records to the form engine and
// reports some of the edited values. The buffers are static, so entries last from one opening to
// the next.
const MenuItem kFile[] = {
    {"~Dialog ...    F2", kCmdDialog, 1},
    {"~Save          F3", 1003, 0},
    {"@E~xit      Alt+X", kKeyAltX, 1},
};
// Items carry plain key codes, so the main loop handles a choice in the same branch as the key
// press.
const MenuItem kWindow[] = {
    {"~Next frame   Tab", kKeyTab, 1},
    {"~Main frame   Esc", kKeyEsc, 1},
};
const MenuItem kHelp[] = {{"~Help          F1", kKeyF1, 1}};
const MenuItem kSystem[] = {{"~About", kCmdAbout, 1}, {"@E~xit", kKeyAltX, 1}};

// The Options menu form: insert or overwrite in input fields, beep and numbered menus. The
// lengths of choice options and check boxes count the blank before their text.
const MenuItem kOptions[] = {
    {"@o00 1. ~Overwrite mode", 0, 1},
    {"@i00 2. ~Insert mode", 0, 1},
    {"@", 0, 1},
    {"@b01 ~Beep", 0, 1},
    {"@n02 ~Numbered menus", 0, 1},
};
// One character plus the terminator. The mode holds the number of the chosen option ("2" is
// insert); the check boxes hold X or a blank.
char opt_mode[2] = "1";
char opt_beep[2] = "X";
char opt_numbered[2] = " ";
// The two digits in a menu line such as "@b01" are the index into this array, so the order must
// match. Both mode lines use 00 and share one record. Its length 18 fits the longest option, " 1.
// Overwrite mode" without the tilde, and the 2 is the number of options.
FieldRecord option_fields[3] = {
    {opt_mode, nullptr, 0, 0, kFieldChoice, 18, 2, 0, 0, 0},
    {opt_beep, nullptr, 0, 0, kFieldCheck, 5, 0, 0, 0, 0},
    {opt_numbered, nullptr, 0, 0, kFieldCheck, 15, 0, 0, 0, 0},
};

// The counts must match the item arrays, whose sizes are lost once they become pointers. The 5 for
// Options includes the separating "@" line.
const MenuTitle kMenu[] = {
    {kFile, "~File", 3, nullptr},
    {kWindow, "~Window", 2, nullptr},
    {kOptions, "~Options", 5, option_fields},
    {kHelp, "~Help", 1, nullptr},
    {kSystem, nullptr, 2, nullptr},
};

// The dialog with every field type.
const char* const kLines[] = {
    " Interface  @a00 1. ~AT      @x00 2. ~XT      @r00 3. ~RS232",
    "            @c01 Key~click",
    "@",
    "  ~Name       @n02              letters, digits, blanks",
    "  N~umber     @u03            3,5*2 is fine",
    "  ~Signed     @s04         may be negative",
    "  ~Yes/no     @y05      j or n",
    "  ~File name  @f06",
    "  ~Time       @t07",
    "  ~Date       @d08",
    "  Free ~line  @l09",
    "  ~Masked     @m10         NN-AA",
    "  H~ex        @e11",
    "  ~Key text   @k12",
    "  ~Output     @o13",
    "  Action      @ 14",
    "@",
    "     @Enter=OK)          @Esc=Cancel]          @F1=Help}",
};

// Each edit buffer from here to masked, and likewise hex and key_text, is one byte longer than the
// length in its field record, for the terminating zero. Raise both together.
char name[21] = "tuishow";
char number[11] = "      1,50";
char signed_number[7] = "   -12";
char yes_no[4] = "j";
char file_name[13] = "KTBEDIT.KTB";
char time_text[9] = "12:30:00";
char date_text[9] = "24.12.26";
char free_line[31] = "anything goes here, also long";
char masked[6] = "12-ab";
char hex[9] = "0A1B";
char key_text[41] = "abc{Enter}";
// Three entries of ten characters each, divided by "|".
char list[] = "not active|  ignore  |  active  ";
char list_index[] = "2920";
char action[] = "Header";
// The same number that run_dialog tests for to keep the dialog open.
char action_code[] = "2806";
char allowed[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ";
char mask[] = "NN-AA";
char iface[2] = "1";
char keyclick[2] = "X";

// Indexed by the digits in kLines: "@m10" is the eleventh record. For text fields the two sizes
// are the text length and the shown width, so free_line holds 30 characters in 20 columns. For the
// choice they are the longest option, " 3. RS232" with 9, and the number of options.
FieldRecord fields[15] = {
    {iface, nullptr, 0, 0, kFieldChoice, 9, 3, 0, 0, 0},
    {keyclick, nullptr, 0, 0, kFieldCheck, 9, 0, 0, 0, 0},
    {name, allowed, 0, 0, kFieldText, 20, 12, 0, 0, 0},
    {number, nullptr, 0, 0, kFieldNumber, 10, 10, 0, 0, 2},
    {signed_number, nullptr, 0, 0, kFieldSigned, 6, 6, 0, 0, 0},
    {yes_no, nullptr, 0, 0, kFieldYesNo, 3, 3, 0, 0, 0},
    {file_name, nullptr, 0, 0, kFieldFileName, 12, 12, 0, kFlUpper, 0},
    {time_text, nullptr, 0, 0, kFieldTime, 8, 8, 0, 0, 0},
    {date_text, nullptr, 0, 0, kFieldDate, 8, 8, 0, 0, 0},
    {free_line, nullptr, 0, 0, kFieldAny, 30, 20, 0, 0, 0},
    {masked, mask, 0, 0, kFieldMasked, 5, 5, 0, 0, 0},
    {hex, nullptr, 0, 0, kFieldHex, 8, 8, 0, 0, 0},
    {key_text, nullptr, 0, 0, kFieldKeyText, 40, 24, 0, 0, 0},
    {list, list_index, 0, 0, kFieldList, 0, 0, 0, 0, 0},
    {action, action_code, 0, 0, kFieldAction, 0, 0, 0, 0, 0},
};

FormRecord form = {kLines, 2, 2, sizeof kLines / sizeof kLines[0], 0x2D, 0x1C, 0};

}  // namespace

const MenuTitle* menu_list() {
    return kMenu;
}

void apply_options() {
    // Clears the three bits before setting them again, so switching an option off works too and
    // the other bits of parameter stay as they are.
    parameter = static_cast<uint16_t>((parameter & ~(kParInsert | kParBeep | kParNumberedMenus)) |
                                      (opt_mode[0] == '2' ? kParInsert : 0) |
                                      (opt_beep[0] == 'X' ? kParBeep : 0) |
                                      (opt_numbered[0] == 'X' ? kParNumberedMenus : 0));
}

void run_dialog(int main_frame, int status_row) {
    FrameDescriptor d;
    // Follows the table: 18 lines give a height of 21.
    d.height = sizeof kLines / sizeof kLines[0] + 3;
    d.width = 40;
    d.flags = kBorderSingle | kCentre | kCloseBox;
    d.title = "Every field type";
    d.text_attr = 0x70;
    d.border_attr = 0x7F;
    // Has to run before the dialog opens, since the frame is opened from d.
    fit_frame_width(&form, &d);
    // help_reference is global, so the list's help text must be put back once the dialog is
    // closed.
    const char* saved_help = help_reference;
    help_reference =
        "~Dialog\n\nTab and the arrows move between the fields, the hot letters\n"
        "go straight to a field. Enter keeps the values, Esc puts them back.\n";
    // The first argument selects the step: 0 opens the frame and runs the form, 1 runs it again in
    // the open frame, 2 closes it.
    int code = run_dialog_form(0, &d, &form, fields);
    while (code == 2806)
        code = run_dialog_form(1, &d, &form, fields);  // the action field stays here
    run_dialog_form(2, nullptr, nullptr, nullptr);
    help_reference = saved_help;
    frame(main_frame, kOpRaise, nullptr, main_frame);
    locate(main_frame, status_row, 3);
    // The name is padded and cut to 20, so the line is 62 characters for a code of up to four
    // digits. That covers the previous result completely and stays below the print limit of 80.
    _printh(main_frame, "Dialog: %4d  Name=%-20.20s Keyclick=%c Interface=%c", code, name,
            keyclick[0], iface[0]);
}

// Prints and closes without a handle, relying on the new frame being the current one throughout.
// Its height of 5 leaves three inside rows, of which the text uses the first two.
void about_box() {
    FrameDescriptor d;
    d.height = 5;
    d.width = 40;
    d.flags = kBorderDouble | kCentre;
    d.text_attr = 0x1F;
    d.border_attr = 0x1E;
    _frame(kOpOpen, &d, 0);
    _locate(2, 3);
    // Passed through "%s" so that a percent sign in the text is not taken as a format.
    _printf("%s", get_menu_text(1));
    _locate(3, 3);
    _printf("Press any key.");
    wait_key(kKeyWaitPlain, nullptr);
    _frame(kOpClose, nullptr, 0);
}

}  // namespace tuishow
