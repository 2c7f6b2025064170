// The BIOS and DOS services the library rests on, on this platform's console.
#pragma once

#include <cstdint>

namespace tui {

int bios_display_page();  // active display page: always 0
int bios_columns();       // columns of the screen
int bios_rows();          // rows of the screen
int bios_monochrome();    // 1 on a monochrome adapter: never here
// Cursor position: row in the low word, column in the high word, both 1-based.
uint32_t bios_cursor_position();
uint32_t bios_set_cursor_position(int row, int column);  // returns the previous position
uint16_t bios_cursor_shape();                            // remembered cursor shape
uint16_t bios_set_cursor_shape(uint16_t shape);          // returns the previous shape
int bios_show_cursor(int on);                            // returns the previous on/off state
// Character (low byte) and attribute (high byte) at the cursor.
uint16_t bios_read_cell();
void bios_write_cell(uint8_t character, uint8_t attribute);
void dos_print(const char* text);
// Waits for a key: scan code high byte, character low byte.
uint16_t bios_read_key();
// Time of day in hundredths of a second since midnight.
int32_t dos_time_of_day();
// BIOS keyboard: 0 read (waits), 1 test (0 when no key is waiting, else the key word), 2 the
// shift flags. The keys are those of an enhanced keyboard unless `no_mf_bios` is set.
uint16_t bios_keyboard(int function);
// Set by the editor (option /K): the plain keyboard services only, which pass no key that
// exists only on an enhanced keyboard (scan codes above 84h with character 0: F11, F12, the
// Ctrl and Alt forms of the grey keys).
extern uint8_t no_mf_bios;
// A resident keyboard extension's M key: none on this platform, always 0.
int m_key_pressed();
// Ctrl-Break check: sets `state` and returns the former one (a flag kept here).
int dos_set_break(int state);
// Swallows a pending Ctrl-C: Ctrl-C arrives as a key on this platform, nothing is pending.
void dos_swallow_ctrl_c();

}  // namespace tui
