// The module settings: the Edit Modules form on the device-mode word, which leads to the module
// strings, and its two sub-forms for the bar-code interface and the bad-read string.
#pragma once

namespace editor {

// Runs Edit Modules. Returns 10000 + module key number when a Header or Terminator button was
// pressed, 990 after Enter or the close box, 1097 after Esc, 0 after a stray button release.
int get_module_pos();
// The bar-code interface setup (`barcode_params_string`, `barcode_init_string`); the code that
// ended it.
int edit_barcode_interface();
// The magnetic-stripe bad-read string (`msr_bad_read_string`); the code that ended it.
int edit_msr_bad_read_string();

// Help numbers of the forms.
inline constexpr int kHelpModules = 2130;
inline constexpr int kHelpBarcode = 2112;
inline constexpr int kHelpBadRead = 2114;  // 5200 is the convert-table entry

}  // namespace editor
