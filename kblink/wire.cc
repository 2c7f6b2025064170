// The hex-character codes of the transfer protocol.
#include "kblink/wire.h"

namespace kblink {

// Turns bytes into hex characters to send and received make codes back into bytes. bin2scan gets
// its digits from hex_char, while scan2bin and make_code_char look codes up through scan2num, so
// scan2bin does not read what bin2scan writes.
uint8_t hex_char(uint8_t nibble) {
    nibble &= 0x0F;
    return static_cast<uint8_t>(nibble < 10 ? '0' + nibble : 'A' + nibble - 10);
}

uint8_t make_code_char(uint8_t code) {
    const uint8_t v = scan2num(code);
    return v == 0x20 ? 0 : hex_char(v);
}

void bin2scan(const uint8_t* source, uint8_t* destination, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        *destination++ = hex_char(source[i] >> 4);
        *destination++ = hex_char(source[i]);
    }
    *destination = kEnd;
}

uint8_t scan2num(uint8_t code) {
    for (uint8_t v = 0; v < 16; ++v)
        if (kHexMakeCodes[v] == code) return v;
    return 0x20;
}

void scan2bin(const uint8_t* source, uint8_t* destination, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        uint8_t hi = scan2num(source[2 * i]);
        uint8_t lo = scan2num(source[2 * i + 1]);
        if (hi == 0x20) hi = 0;
        // A 20h left here would set bit 5 of the high digit: 02h and an unknown code give 10h, not
        // 30h.
        if (lo == 0x20) lo = 0;
        destination[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
}

}  // namespace kblink
