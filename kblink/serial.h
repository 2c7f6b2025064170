// The serial port driver: COM1 and COM2 as the devices of KTBCOM1 and KTBCOM2 (or a virtual
// line), the parameter string, a receive buffer with hardware hold-off, polled sends. The
// buffer is filled by draining the line whenever the program waits or reads, never by blocking.
// The driver's values (rate, parity, data and stop bits) persist between opens in one run.
#pragma once

#include <cstdint>

namespace kblink {

// The driver's current serial format (start values 9600, 'O', 8, 1).
extern uint16_t baudrate;
extern char parity;
extern uint16_t databits;
extern uint16_t stopbits;

// Opens the port named by `s` ("COMn[:rate[,parity[,data bits[,stop bits]]]]", upper-cased
// first). Returns 0, -1 for an invalid parameter or a port that is not there, -2 when the
// receive buffer cannot be had. Fields left out keep their values. When `flag` is 0 it also
// registers close_rs232 to run at exit (the tools); the editor and the learning pass 1.
// Variants by program: the editor and KBCOPY take the eight rates (and their short forms
// 3 ... 384) and parities E M N O S and drop bytes with line errors; KTBREAD and both KTBCOPY
// builds take any rate 300-38400 after the short forms (only the eight are programmed),
// parities E M N O, and keep bytes with line errors; the KTBCOPY builds use 40,000 bytes of
// buffer, the others 20,000.
int open_rs232(const char* s, int flag);
// Restores the line (DTR and RTS on), closes it and frees the buffer; nothing when closed.
void close_rs232();
// Next received byte (AND 7Fh with 7 data bits), 0 when none waits. Holds the sender off (DTR
// and RTS off) once the buffer reached its high-water mark, and lets it go on (DTR and RTS on,
// buffer back to its start) when everything was read.
uint8_t getcom();
// Sends the byte, waiting until the line takes it. Returns the byte.
uint8_t putcom(uint8_t b);

// True while the serial port is open.
bool serial_open();
// Bytes received with a parity or framing error since the start (kept or dropped by the
// driver); a caller compares two readings to learn whether an answer or an upload was damaged.
long serial_damaged();
// Bytes waiting in the receive buffer, the sender held off (xofflag), and how often DTR and
// RTS were dropped since the port was opened (for tests and benchmarks).
int serial_waiting();
bool serial_held_off();
}  // namespace kblink
