// Output into frames: formatted printing with control characters and "~" hot letters, and
// raw string output. Text is CP437. All return the number of characters put out.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace tui {

// printf-style output into the current frame (`_printf`, `_printcf`, `_printdf`) or a given
// frame (`_printh`, `_printch`, `_printdh`). Control characters 7-13 act: 7 bell, 8 one
// column left, 9 tab (stops every 8 columns), 10 next row (scrolling the inside at the
// bottom), 13 to the first inside column; 11, 12 and the others print as glyphs. The "d"
// forms print the character after "~" in the hot colour when `parameter` bit 04h is set; "~~"
// switches the rest to the hot colour. A result above 161 characters, or above 80 not
// counting "~", is fatal error 231.
int _printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int _printh(int handle, const char* format, ...) __attribute__((format(printf, 2, 3)));
int _printcf(int colour, const char* format, ...) __attribute__((format(printf, 2, 3)));
int _printch(int handle, int colour, const char* format, ...) __attribute__((format(printf, 3, 4)));
int _printdf(int colour, int hot_colour, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int _printdh(int handle, int colour, int hot_colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

int _vprintf(const char* format, va_list args);
int _vprinth(int handle, const char* format, va_list args);
int _vprintcf(int colour, const char* format, va_list args);
int _vprintch(int handle, int colour, const char* format, va_list args);
int _vprintdf(int colour, int hot_colour, const char* format, va_list args);
int _vprintdh(int handle, int colour, int hot_colour, const char* format, va_list args);

// Puts a string out unchanged (no formatting, control characters or "~") at the frame's
// cursor, wrapping at the right edge and scrolling the whole frame on its last row.
int _printl(int handle, int colour, const char* text);
int printl(int handle, int colour, const char* text);
// The same for `length` bytes of `text` (may hold zero bytes).
int printl_n(int handle, int colour, const char* text, size_t length);

// Number of characters of `text` that are not "~".
int length_without_tildes(const char* text);

}  // namespace tui
