// The keyboard link, lowest layer: one byte channel to the keyboard on the keyboard cable
// (KTBKBD) or on a serial port, with the acknowledge/resend logic, the capture of the keyboard's
// replies and the per-program variants. Every program selects its variant once at start with
// kblink::set_program; the editor is the core, each tool an option of it.
//
// Replacing the PC: the keyboard controller and interrupt 09h/15h become the cable channel of
// platform/line.h. Received bytes are handled as the program's own handler would (flags, rings,
// last_kbd) whenever the program waits or reads; nothing runs behind its back. Every wait blocks
// on the channel's descriptor with the time that remains (platform::wait), so tests with a
// platform::FakeClock pay no real time for time-outs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/line.h"

namespace kblink {

// The program whose copy of the link runs. Decides the acknowledgement windows, acceptance
// rules, return conventions, carriers, handlers and serial-driver differences.
enum class Program : uint8_t {
    editor,       // KTBEDIT (the default)
    kbcopy,       // KBCOPY
    ktbcopy,      // KTBCOPY, plain build
    ktbcopy_led,  // KTBCOPY-LED, LED build
    kbsend,       // KBSEND
    ktbread,      // KTBREAD
    kbread,       // KBREAD
};
void set_program(Program p);
Program program();
// True for every program but the editor.
bool is_tool();

// How the procedures show their progress and texts. The editor passes its own (progress in the
// information box, error box, learning window); the default writes progress marks and texts to
// standard output and error boxes to standard error.
class Output {
  public:
    virtual ~Output() = default;
    // One progress mark of a download or upload (the tools print 35 for a whole transfer).
    virtual void progress_mark();
    // The editor's download and upload after each character: `done` of `total` (an upload's
    // total is its limit). Default: nothing.
    virtual void progress(int /*done*/, int /*total*/) {}
    // A byte is sent again after a failed attempt: `attempt` is 2 or 3. Default: nothing.
    virtual void retrying(int /*attempt*/) {}
    // Reads and discards a key waiting at the console (the editor's download does it after each
    // character). Default: nothing.
    virtual void discard_console_key() {}
    // An error box of the editor's exchanges ("Error: No memory for receive buffer.",
    // "Error: Invalid parameter '%s'.").
    virtual void error_box(std::string_view text);
    // Text for the standard output (the tools' learning lines, KBSEND's "FE (3)\n").
    virtual void text(std::string_view s);
    // The editor's learning window: opened, written to ("\nChecking %s" ...), then closed after
    // its " Ok " button was answered or 5 seconds passed. Default: texts to standard output.
    virtual void learn_begin() {}
    virtual void learn_print(std::string_view s) { text(s); }
    virtual void learn_end() {}
    // The user's way to end a wait of the link early. interrupt_fd is a descriptor whose input
    // may do so (-1: none); interrupted() takes that input in and is true while the exchange is
    // to stop. A stopped wait ends as a time-out, a send is not tried again, and learning ends
    // without a format. Default: nothing interrupts.
    virtual int interrupt_fd() { return -1; }
    virtual bool interrupted() { return false; }
};
// Installs `o` (nullptr restores the default). The caller keeps ownership.
void set_output(Output* o);
Output& output();

// Opens the line of a port: 0 the keyboard cable, 1 COM1, 2 COM2. The default opens
// platform::line_path(port) with platform::open_line; tests install the emulated keyboard.
using LineOpener = std::function<std::unique_ptr<platform::Line>(int port)>;
void set_line_opener(LineOpener opener);  // empty restores the default

// Closes the cable and the serial port and puts every global of the link back to its start
// value (program, interface, msdos_mode, flags, serial values). For tests and program exit.
void reset();

// Closes the cable and the serial port, keeping every setting: the next exchange opens the
// line it uses. For a change of interface, so that a keyboard serving one connection at a
// time is not still held on the line given up.
void close_lines();

// Blocks until the channel in use (the serial port when it is open, else the cable) delivers
// a byte or `timeout_us` passes; the bytes are handled (flags, rings, last_kbd). Returns true
// when something arrived (on the serial port: when its buffer holds unread bytes), false at
// the time-out. What arrived need not be what the caller waits for (an FAh, a break code), so
// a loop with a time-out of its own keeps its deadline and waits for the time that remains:
//     const int64_t deadline = platform::now_us() + 1'000'000;
//     while (!(c = read_keyboard_code()) && kblink::wait_input(deadline - platform::now_us())) {}
// The tools' upload loops wait with it between reads of getcom, read_keyboard_code or console_key.
bool wait_input(int64_t timeout_us);
// Handles what waits on the open channels without blocking.
void poll_input();

// The cable's "console" (KTBREAD's cable path and keys outside the editor's capture): make
// codes that no handler kept, read as the keys they are. Returns the character of the next key
// ('0'-'9' and 'A'-'Z' for their make codes, '?' for other keys), or -1 when none waits.
int console_key();

// The last byte received on the cable, whichever handler took it (0 before any).
uint8_t last_cable_byte();

// How the last snd_data ended.
enum class Sent : uint8_t {
    acknowledged,  // FAh
    refused,       // the last attempt was answered with FEh (or, on the tools' cable, another byte)
    damaged,       // the answer arrived with a line error: the keyboard heard the byte and may
                   // have taken it, so it was not sent again
    silent,        // the last attempt had no answer at all
    duplicated,    // acknowledged, but an answer more came (one that waited before the byte went
                   // out, or a second one after a resend): the keyboard may hold a byte twice
    no_line,       // the line could not be opened or went away
};
Sent last_sent();
// How many snd_data calls failed since the start (every part of a carrier counts).
long failed_sends();

// Opens the channel in use (the serial port when it is open, else the cable) if it is not
// open; false when it cannot be had, and nothing may be sent (cable_error() says why).
bool channel_ready();

// Why the cable could not be opened (empty when it is open or was not tried).
const std::string& cable_error();
// Why the last serial port line could not be opened ("PATH: reason"; empty after a
// successful open or when none was tried).
const std::string& serial_error();

// ---- Globals of the link (names as the programs know them) ----

// 1 on plain DOS, 0 inside Windows or with the editor's /W: selects the plain or the LED
// carrier. Starts at 1; test_msdos can only clear it. KBCOPY keeps its "DOS flag" here too
// (/W clears it).
extern uint8_t msdos_mode;
// The tools' flag byte: bits 0-2 controller time-out in stage 1-3 of kbc_write, bit 4 FAh
// received, bit 5 FEh or any other byte received, bit 7 abort (a byte stayed unacknowledged
// after three attempts). Callers clear bit 7 with kb_flag2 &= 0x7F when they give up.
extern uint8_t kb_flag2;
// The last byte the keyboard sent (tools; on the serial port too).
extern uint8_t last_kbd;
// The BIOS keyboard flag byte 2 (0040:0097) as the BIOS handler keeps it on the cable: bit 4
// FAh received, bit 5 FEh received, bit 7 transmit error (KTBREAD sets it after three failures).
extern uint8_t bios_kb_flag2;

// ---- Operations ----

// Sends one byte to the keyboard, three attempts, on the interface in use: the editor takes
// the serial port when use_interface.interface is not 0; a tool when its serial port is open.
//   editor:  returns 1 when acknowledged (FAh), 0 after three failed attempts; cable window
//            4 s per attempt, serial 0.4 s; a resend (FEh) ends the attempt at once.
//   tools:   returns 0 when accepted, 1 on failure (and sets kb_flag2 bit 7; KTBREAD on the
//            cable sets bios_kb_flag2 bit 7 instead). Windows per attempt: KBCOPY 0.5 s,
//            KTBCOPY (both), KBSEND, KTBREAD 0.1 s, KBREAD 65 ms. The cable write is kbc_write
//            for KBCOPY, KTBCOPY plain and KBSEND, a direct write otherwise.
int snd_data(uint8_t b);
// The polled controller write of the tools: kb_flag2 = 0, last_kbd = 0; waits for room
// (bounded, 65 ms), writes. Returns the controller status: 00h after a completed write, FEh
// when the byte could not be written (kb_flag2 bit 0; KBSEND prints "FE (3)\n" through
// Output::text). The reply is left to snd_data's window.
uint8_t kbc_write(uint8_t b);
// Controller command write (port 64h): nothing to do on this platform; returns 0.
int ship_it(uint8_t b);

// Editor capture (interrupt 15h hook). disable_bioskey opens the cable if needed, allocates and
// empties the 17,000-byte ring, sets pass_keys 0 and starts capturing: every received byte below
// FAh goes to the ring (a full ring drops it). Returns 1, 0 when the ring cannot be had.
// Tools: starts their own handler on the cable (KBCOPY, KTBCOPY, KBSEND: last_kbd and the
// kb_flag2 bits) and registers enable_bioskey to run at exit.
int disable_bioskey();
// Stops capturing and frees the ring (editor); tools: back to the BIOS handler. Returns 1.
int enable_bioskey();
// Next captured byte, 0 when the ring is empty.
uint8_t get_scan_code();
// 0 when there is no ring; else empties it, sets pass_keys to `pass` (keys then also reach the
// console), returns 1.
int clear_kb_buffer(int pass);
// Refreshes msdos_mode: it becomes 0 when windows() finds Windows (never here). Returns it.
int test_msdos();
// The Windows check: no Windows exists on this platform; sets both outputs 0, returns 0.
int windows(int& major, int& minor);

// KBREAD's handler: make codes (below 80h) go to a 10,000-byte ring, FAh and FEh set kb_flag2
// bits 4 and 5, other bytes are dropped; a full ring drops new codes. open_keyboard returns 1,
// 0 when the ring cannot be had (the tool prints "Error: Out of memory.\n", exit 5); it
// registers close_keyboard at exit. read_keyboard_code returns 0 when nothing waits, else the next
// code as a hex-digit character '0'-'9', 'A'-'F', or 40h for any other code.
int open_keyboard();
void close_keyboard();
uint8_t read_keyboard_code();

}  // namespace kblink
