// Layout of the key-table image: header offsets, key numbers, level and attribute bits, block
// types and capacities. The editor, the compiler and the transfer tools share these constants.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace image {

// --- Header (304 bytes); every 16-bit number is big-endian unless noted.
inline constexpr std::string_view kMagic = "Halv";
inline constexpr int kMagicSize = 4;
inline constexpr int kConfig = 4;        // bits 0-2 interface, bit 3 shift lock, bits 4-7 language
inline constexpr int kSerialFormat = 5;  // serial data format of the keyboard's RS232 interface
inline constexpr int kSizeField = 6;     // image size, magic included
inline constexpr int kKeyTable = 8;      // 142 entries of 2 bytes, entry k at 8 + 2k
inline constexpr int kSound = 292;       // click volume, click duration, alarm volume, duration
inline constexpr int kHotkeys = 296;     // two hot keys: value, mask, scan code each
inline constexpr int kBlockChain = 302;  // offset of the first extension block
inline constexpr int kHeaderSize = 304;  // the first level record may start here

// Configuration byte fields.
inline constexpr uint8_t kConfigInterfaceMask = 0x07;
inline constexpr uint8_t kConfigShiftLock = 0x08;
inline constexpr int kConfigLanguageShift = 4;

// Interface types (configuration byte bits 0-2).
inline constexpr uint8_t kInterfaceAT = 0;
inline constexpr uint8_t kInterfaceXT = 1;
inline constexpr uint8_t kInterfaceRS232 = 2;

// Keyboard languages (configuration byte bits 4-7).
inline constexpr int kLanguageCount = 8;
inline constexpr std::array<std::string_view, kLanguageCount> kLanguageNames = {
    "US", "GR", "FR", "UK", "SG", "SF", "IT", "SP"};
// Languages whose usual lock mode is shift lock (all others: caps lock).
inline constexpr bool usual_shift_lock(int language) {
    return language == 1 || language == 2;
}

// Serial data format byte.
inline constexpr uint8_t kSerialBaudMask = 0x07;  // 7 = 300 ... 2 = 9600, 1 = 19200, 0 = 38400
inline constexpr uint8_t kSerialCts = 0x08;
inline constexpr uint8_t kSerial8Bits = 0x10;
inline constexpr uint8_t kSerialParityMask = 0x60;  // 00 none, 40 even, 60 odd
inline constexpr uint8_t kSerialParityEven = 0x40;
inline constexpr uint8_t kSerialParityOdd = 0x60;
inline constexpr uint8_t kSerialSet = 0x80;            // set once a format was chosen
inline constexpr uint8_t kSerialDefaultFormat = 0xF2;  // 9600 baud, odd, 8 bits, no CTS
// The baud rates by baud code, and the parity letters by parity bits (M: 20h, not used).
inline constexpr std::array<std::string_view, 8> kSerialBaudTexts = {
    "38400", "19200", "9600", "4800", "2400", "1200", "600", "300"};
inline constexpr std::string_view kSerialParityLetters = "NMEO";

// --- Key numbers.
inline constexpr int kKeyCount = 142;
inline constexpr int kMatrixKeys = 128;  // 0-127 matrix positions
inline constexpr int kFirstModuleKey = 128;
inline constexpr int kModuleKeyCount = 14;
enum ModuleKey : int {
    kKeyM1H = 128,  // magnetic-stripe track 1 header
    kKeyM1T = 129,  // track 1 terminator
    kKeyM2H = 130,
    kKeyM2T = 131,
    kKeyM3H = 132,
    kKeyM3T = 133,
    kKeyBCH = 134,  // bar code header
    kKeyBCT = 135,
    kKeyFIH = 136,  // function card inserted
    kKeyFIT = 137,
    kKeyFRH = 138,  // function card removed
    kKeyFRT = 139,
    kKeyKLH = 140,  // key lock
    kKeyKLT = 141,
};
inline constexpr std::array<std::string_view, kModuleKeyCount> kModuleKeyNames = {
    "M1H", "M1T", "M2H", "M2T", "M3H", "M3T", "BCH",
    "BCT", "FIH", "FIT", "FRH", "FRT", "KLH", "KLT"};
// Key code that carries a chosen key through the editor's dialogs.
inline constexpr int kKeyCodeBase = 10000;

// --- Level records: next (2), value, mask, attributes, content, zero byte.
inline constexpr int kRecordNext = 0;
inline constexpr int kRecordValue = 2;
inline constexpr int kRecordMask = 3;
inline constexpr int kRecordAttributes = 4;
inline constexpr int kRecordContent = 5;
inline constexpr int kRecordOverhead = 6;  // fixed bytes of a record including the zero byte
// The sound bytes a compiled table has without a SOUND statement.
inline constexpr std::array<uint8_t, 4> kDefaultSound = {0x55, 0x02, 0xFF, 0x14};
inline constexpr int kMaxContent = 240;  // content bytes of one level, without the zero byte

// Level bits (the same bit in mask and value).
inline constexpr uint8_t kLevelKeyLed = 0x01;
inline constexpr uint8_t kLevelShift = 0x02;
inline constexpr uint8_t kLevelCtrl = 0x04;
inline constexpr uint8_t kLevelAlt = 0x08;
inline constexpr uint8_t kLevelScroll = 0x10;
inline constexpr uint8_t kLevelNumLock = 0x20;
inline constexpr uint8_t kLevelCapsLock = 0x40;
inline constexpr uint8_t kLevelBreak = 0x80;  // value 0 = make, 1 = break

// A level as a (mask, value) pair.
struct Level {
    uint8_t mask;
    uint8_t value;
    friend constexpr bool operator==(Level, Level) = default;
};
inline constexpr Level kLevelNormal = {0x8E, 0x00};
inline constexpr Level kLevelShifted = {0x8E, 0x02};
inline constexpr Level kLevelCtrled = {0x8C, 0x04};
inline constexpr Level kLevelAlted = {0x88, 0x08};
inline constexpr Level kLevelStandard = {0x00, 0x00};  // with attributes 0x08 and 0x10

// Attribute bits.
inline constexpr uint8_t kAttrKeyclick = 0x01;
inline constexpr uint8_t kAttrAutorepeat = 0x02;
inline constexpr uint8_t kAttrProtected = 0x04;
inline constexpr uint8_t kAttrMakeBreak = 0x08;
inline constexpr uint8_t kAttrNoRestore = 0x10;
inline constexpr uint8_t kAttrSlowOutput = 0x20;
inline constexpr uint8_t kAttrCharacters = 0x40;
inline constexpr uint8_t kAttrStandardKey = kAttrMakeBreak | kAttrNoRestore;

// --- Key pointer table entries.
inline constexpr uint16_t kEntryUnassigned = 0x0000;
inline constexpr uint16_t kFirstRecordOffset = 0x0100;  // entries from here on are offsets
// A short entry stands for one Standard-key record with these attributes and a one-code
// content.
inline constexpr uint8_t kShortEntryAttributes = 0x1B;
inline constexpr uint8_t kExtendedPrefix = 0xE0;

// Short entry for a content, or 0 when it has none: one byte below 0x80 gives the byte,
// E0 and one byte below 0x80 give that byte OR 0x80. Only for a key whose single record has
// mask 0, value 0 and attributes 0x1B.
inline constexpr uint16_t short_entry_for(std::span<const uint8_t> content) {
    if (content.size() == 1 && content[0] != 0 && content[0] < 0x80) return content[0];
    if (content.size() == 2 && content[0] == kExtendedPrefix && content[1] != 0 &&
        content[1] < 0x80)
        return content[1] | 0x80;
    return 0;
}

// --- Extension blocks: next (2), type, length byte (data bytes - 1), data.
inline constexpr int kBlockNext = 0;
inline constexpr int kBlockType = 2;
inline constexpr int kBlockLength = 3;
inline constexpr int kBlockData = 4;
inline constexpr uint16_t kChainEnd = 0x012E;  // next field of the last block (302)

enum BlockType : uint8_t {
    kBlockModel = 1,            // model, device mode low, high, slow-output speed
    kBlockTypematic = 2,        // typematic byte
    kBlockBarcodeParams = 3,    // barcode_params_string
    kBlockBarcodeInit = 4,      // barcode_init_string
    kBlockBadRead = 5,          // msr_bad_read_string
    kBlockAsciiConversion = 6,  // ascii_conversion_string, without its zero byte
};
inline constexpr uint8_t kModelNotStated = 0xFF;  // model byte of block 1
inline constexpr uint8_t kDefaultTypematic = 0x2C;
inline constexpr uint16_t kDefaultDeviceMode = 0x00BF;

// Device-mode word bits.
inline constexpr uint16_t kDevTrack1 = 0x0001;
inline constexpr uint16_t kDevTrack2 = 0x0002;
inline constexpr uint16_t kDevTrack3 = 0x0004;
inline constexpr uint16_t kDevMsrAutoInput = 0x0008;
inline constexpr uint16_t kDevCardAutoInput = 0x0010;
inline constexpr uint16_t kDevKeyLockAutoInput = 0x0020;
inline constexpr uint16_t kDevHealthCardBA0 = 0x0040;  // with 0x0100: BA2; neither: BA1
inline constexpr uint16_t kDevBarcodeAutoInput = 0x0080;
inline constexpr uint16_t kDevHealthCardBA2 = 0x0100;
inline constexpr uint16_t kDevNoCommands = 0x0200;
inline constexpr uint16_t kDevNoLcdCommands = 0x0400;
inline constexpr uint16_t kDevSentinelsOff = 0x0800;
inline constexpr uint16_t kDevMsrChecksum = 0x1000;
inline constexpr uint16_t kDevMsr3Fix = 0x2000;
inline constexpr uint16_t kDevNoExternalKeyboard = 0x4000;
inline constexpr uint16_t kDevNoFatFingerAlarm = 0x8000;

// Typematic and slow-output bytes.
inline constexpr uint8_t kRateMask = 0x1F;
inline constexpr uint8_t kTypematicDelayMask = 0x60;  // 0 = 250 ms ... 3 = 1000 ms
inline constexpr uint8_t kSlowOutputSet = 0x20;       // bits 0-4 then hold a rate code
inline constexpr uint8_t kSlowOutputMakeOnly = 0x80;

// --- Capacity of the keyboard's EEPROM, magic included.
inline constexpr int kMaxImageSize = 8192;
inline constexpr int kSmallImageSize = 6400;  // models 5 to 9
inline constexpr int kLowSpaceMargin = 40;    // warn when fewer bytes are free

// Big-endian 16-bit access.
inline constexpr uint16_t get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
inline constexpr void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

}  // namespace image
