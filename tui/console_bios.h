// The BIOS and DOS services the library rests on, on this platform's console.
#pragma once

#include <cstdint>

namespace tui {

int RK_Bildschirmseite();  // active display page: always 0
int RK_maximale_Spalte();  // columns of the screen
int RK_maximale_Zeile();   // rows of the screen
int RK_Monochrom();        // 1 on a monochrome adapter: never here
// Cursor position: row in the low word, column in the high word, both 1-based.
uint32_t RK_hole_Position();
uint32_t RK_setze_Position(int row, int column);  // returns the previous position
uint16_t RK_hole_Cursor();                        // remembered cursor shape
uint16_t RK_setze_Cursor(uint16_t shape);         // returns the previous shape
int RK_Cursoranzeige(int on);                     // returns the previous on/off state
// Character (low byte) and attribute (high byte) at the cursor.
uint16_t RK_hole_Zeichen();
void RK_setze_Zeichen(uint8_t character, uint8_t attribute);
void RK_stdout_Ausgabe(const char* text);
// Waits for a key: scan code high byte, character low byte.
uint16_t RK_hole_Taste();
// Time of day in hundredths of a second since midnight.
int32_t RK_Systemzeit();
// BIOS keyboard: 0 read (waits), 1 test (0 when no key is waiting, else the key word), 2 the
// shift flags. The keys are those of an enhanced keyboard unless `no_mf_bios` is set.
uint16_t RK_Tastatur(int function);
// Set by the editor (option /K): the plain keyboard services only, which pass no key that
// exists only on an enhanced keyboard (scan codes above 84h with character 0: F11, F12, the
// Ctrl and Alt forms of the grey keys).
extern uint8_t no_mf_bios;
// A resident keyboard extension's M key: none on this platform, always 0.
int RK_M_Taste_gesetzt();
// Ctrl-Break check: sets `state` and returns the former one (a flag kept here).
int RK_setze_Break(int state);
// Swallows a pending Ctrl-C: Ctrl-C arrives as a key on this platform, nothing is pending.
void RK_Ctrl_C_abfangen();

}  // namespace tui
