// The bytes of the transfer protocol on the wire and the hex-character codes that carry data:
// what the link's channel, its learning and the protocol above them all speak.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kblink {
// Bytes to the keyboard.
inline constexpr uint8_t kOpen = 0xEF;
inline constexpr uint8_t kLedOpen = 0x00;
inline constexpr uint8_t kDownload = 0x02;
inline constexpr uint8_t kClear = 0x03;
inline constexpr uint8_t kUploadAll = 0x04;
inline constexpr uint8_t kUploadTable = 0x01;
inline constexpr uint8_t kUploadEeprom = 0x06;
inline constexpr uint8_t kIdentify = 0x0E;
inline constexpr uint8_t kEnd = 0x40;
inline constexpr uint8_t kEndChecksum = 0x3F;
inline constexpr uint8_t kClose = 0xF4;
inline constexpr uint8_t kLedCommand = 0xED;
inline constexpr uint8_t kEcho = 0xEE;
// Bytes from the keyboard.
inline constexpr uint8_t kAck = 0xFA;
inline constexpr uint8_t kResend = 0xFE;
inline constexpr uint8_t kUploadEnd = 0xEC;

// The make codes (scan-code set 1) of the keys 0-9 and A-F, indexed by digit value: how the
// keyboard sends one hex digit on either interface.
inline constexpr std::array<uint8_t, 16> kHexMakeCodes = {
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0-7
    0x09, 0x0A, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21,  // 8-9, A-F
};

// The character of a half byte: 0-9 -> 30h-39h, 10-15 -> 41h-46h.
uint8_t hex_char(uint8_t nibble);
// The hex-digit character '0'-'9', 'A'-'F' of a hex-digit make code, or 0 for any other code.
uint8_t make_code_char(uint8_t code);

// n bytes -> 2n hex characters, high half first, then 40h (destination holds 2n + 1).
void bin2scan(const uint8_t* source, uint8_t* destination, size_t n);
// 2n received codes -> n bytes; a code that is no hex-digit make code counts as 0.
void scan2bin(const uint8_t* source, uint8_t* destination, size_t n);
// The digit value 0-15 of a hex-digit make code, 20h for any other code.
uint8_t scan2num(uint8_t code);

}  // namespace kblink
