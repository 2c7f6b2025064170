// Interface selection and serial parameter learning: the editor's record of where the keyboard
// hangs, the serial parameter string the exchanges use, its parser, and the two learning
// procedures (the editor's with its window, the tools' learn_rs232_parameter).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kblink {

// Where the keyboard hangs and its serial format.
struct UseInterfaceRecord {
    uint8_t interface = 0;  // 0 keyboard cable, 1 COM1, 2 COM2
    uint16_t baud = 9600;   // 0: the format is to be learned
    char parity = 'O';      // E M N O
    uint8_t data_bits = 8;  // 7 or 8
    uint8_t stop_bits = 1;  // 1 or 2
};
extern UseInterfaceRecord use_interface;
// The serial parameter string of the exchanges; empty for the keyboard cable. A "?" or "*"
// anywhere in it asks for learning.
extern std::string com_parameter_string;

// Fills `r` from a parameter string (no validation: the driver validates on open). An empty or
// non-COM1/COM2 string selects the cable; baud 0 ends the parse.
void parse_use_interface(UseInterfaceRecord& r, std::string_view s);
// The editor's string for a record: "COM%d:%u,%c,%d,%d", "COM%d:*" when baud is 0, "" for the
// cable.
std::string make_com_parameter_string(const UseInterfaceRecord& r);

// The candidate lists (appended to the parameter string without its last character).
extern const std::array<const char*, 25> kEditorCandidates;
extern const std::array<const char*, 24> kToolCandidates;
// The editor's learning (run by download, upload and read_kb_id before they open the port): when
// com_parameter_string holds "?" or "*", tries each candidate with P, C and echo and keeps the
// first that answers FEh, FEh, EEh in com_parameter_string and use_interface. Its window goes
// through Output::learn_begin/learn_print/learn_end. Returns 1 when a setting was found, 0 when
// none answered, -1 when the user stopped it (Output::interrupted): the string keeps its mark.
int learn_com_parameter();

// The tools' learning: when `s` holds "?" or "*", tries each tool candidate with echo and
// overwrites `s` with the first setting that answers EEh. Prints through Output::text
// ("\nTesting '%s'", " ok\nSet COM parameter to '%s'\n" (KTBREAD: "parameters"), " not ok ").
// Returns 1 when a setting was found.
int learn_rs232_parameter(std::string& s);

}  // namespace kblink
