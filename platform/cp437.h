// Code page 437 to Unicode and back, for the places where a person reads text on a terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Unicode code point of a CP437 byte; the control range maps to its glyphs (0 is a blank).
char32_t cp437_to_unicode(uint8_t byte);
// CP437 byte for a code point, or -1 when code page 437 has no such character.
int unicode_to_cp437(char32_t cp);
// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t cp);
// The UTF-8 form of a CP437 byte.
std::string cp437_utf8(uint8_t byte);

// Whether the locale (LC_CTYPE from the environment) writes UTF-8.
bool locale_is_utf8();
// Code page 437 text as a person reads it: UTF-8 in a UTF-8 locale, else the bytes unchanged.
std::string for_people(std::string_view cp437);
// Appends for_people(cp437) to `out`.
void append_for_people(std::string& out, std::string_view cp437);

// File names are the system's bytes, read as UTF-8 as the terminal's input is: a name as code
// page 437 for the screen, where a character the code page lacks, and bytes that form no UTF-8
// character, show as "?"; and code page 437 text typed on the screen back as UTF-8, the bytes
// the terminal sent. A name is never written in the code page, whatever the locale (in the C
// locale the screen shows every character beyond ASCII as "?").
std::string cp437_from_system(std::string_view text);
std::string system_from_cp437(std::string_view text);

// Stands for a byte of a name that forms no UTF-8 character.
inline constexpr char32_t kNoCharacter = 0xFFFD;
// A name as its characters, for the fields that take any character the file system takes: a
// byte that forms no UTF-8 character becomes kNoCharacter. And the characters back as UTF-8.
std::u32string code_points_of_system(std::string_view text);
std::string system_from_code_points(std::u32string_view text);
// The cell that shows a character on the screen: its code page 437 byte, ASCII as it is
// (control characters too), "?" for one the code page lacks.
char cp437_shown(char32_t cp);

}  // namespace platform
