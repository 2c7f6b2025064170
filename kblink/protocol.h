// The transfer protocol: the plain and LED carriers, the editor's exchanges (identification,
// clearing, download, upload) and the building blocks of the tools' exchanges with the
// transport checksum. The protocol's bytes and hex-character codes are in kblink/wire.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kblink/link.h"
#include "kblink/wire.h"

namespace kblink {
// The 8-bit transport checksum of a data sum: (256 - sum) mod 256.
inline uint8_t transport_checksum(uint8_t sum) {
    return static_cast<uint8_t>(0x100 - sum);
}

// Sends one byte with the LED carrier: EDh, 10h + low half, EDh, 20h + high half, each a plain
// snd_data. The editor stops at the first failure (returns 1 when all four were acknowledged,
// else 0); the tools send all four and return the result of the last (0 accepted, 1 failed).
int snd_led(uint8_t b);

// The tools' opening of a download exchange, as the program does it:
//   KBCOPY:      EFh plain when msdos_mode is 1 or the serial port is open, else LED open (00h)
//                on the LED carrier; accepted when acknowledged.
//   KTBCOPY:     EFh plain; accepted when last_kbd is FAh afterwards (on the serial port when
//                snd_data reported the acknowledgement).
//   KTBCOPY-LED: LED open on the LED carrier, then a pause of 100 ms; accepted when last_kbd is
//                then not FAh (an ordinary keyboard only acknowledges LED commands).
// Then the download byte 02h with the carrier (KTBCOPY plain: last_kbd must be FAh).
// Returns 1 when the exchange is open and the keyboard takes data, 0 on failure (the caller
// sends close, clears the abort bit and reports). Clears kb_flag2 first.
int tool_open_download();

// Sends one protocol byte with the program's carrier:
//   editor:      plain when msdos_mode is 1 or use_interface.interface is not 0, else LED;
//                1 when every part was acknowledged, 0 at the first failure.
//   KBCOPY:      plain when msdos_mode is 1 or the serial port is open, else LED; 0 accepted,
//                1 failed.
//   KTBCOPY-LED: always LED (also on the serial port); returns last_kbd.
//   KTBCOPY, KBSEND, KTBREAD, KBREAD: plain snd_data; KTBCOPY and KBSEND return last_kbd, the
//                others snd_data's result. (KBSEND's two-mode /W carrier is its own.)
int snd_data2(uint8_t b);

// Editor: the firmware number of the keyboard (16 bits), 0 when it did not answer. Opens the
// serial port or the capture itself and closes it on every path.
uint16_t read_kb_id();
// Editor: sends the open byte when msdos_mode is 1 or the serial interface is chosen, then
// clear (03h). 1 when accepted, else close is sent and 0 returned. Opens nothing itself.
int init_key_table();
// Editor: sends `count` characters made by bin2scan (learning, port or capture, open and
// download byte first). Returns how many were sent and acknowledged; 35 progress marks for a
// complete transfer. Error boxes for the serial open errors.
int download(const uint8_t* data, int count);
// Editor: upload all (or the upload `command`, such as upload table) into `buffer`, at most
// `count` codes, ending after ECh or 3 s of silence. Returns how many codes were stored, ECh
// included.
int upload(uint8_t* buffer, int count, uint8_t command = kblink::kUploadAll);
// How the byte that made the last download or upload give up ended (the close byte sent after
// it does not count); acknowledged when no byte failed.
Sent exchange_failure();

}  // namespace kblink
