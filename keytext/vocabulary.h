// The vocabulary of the source language: statement words, operand words and signs, in their
// search order (the key names of brace groups are in keytext/key_names.h). The first entry that
// matches wins, so the order is part of the language.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string_view>

#include "core/image_layout.h"

namespace keytext::kw {

using std::string_view_literals::operator""sv;

// Characters one source line may hold, blanks outside quotes and comments not counted: room
// for a key line whose content of 240 bytes is written as raw bytes (%NNH each), with its
// position and every sign.
inline constexpr int kMaxLineChars = 1024;

// Statement keywords, searched as substrings of the statement word.
enum class Statement {
    kType,
    kLang,
    kInter,
    kSound,
    kSnd,
    kDef,
    kKey,
    kMod,
    kRate,
    kBase,
    kMsr,
    kPort
};
struct StatementEntry {
    std::string_view keyword;
    Statement statement;
};
inline constexpr std::array<StatementEntry, 15> kStatements = {{
    {"TYPE", Statement::kType},
    {"LANG", Statement::kLang},
    {"KBID", Statement::kLang},
    {"INTER", Statement::kInter},
    {"KBCI", Statement::kInter},
    {"SOUND", Statement::kSound},
    {"SND", Statement::kSnd},
    {"DEF", Statement::kDef},
    {"KEY", Statement::kKey},
    {"HK", Statement::kKey},
    {"MOD", Statement::kMod},
    {"RATE", Statement::kRate},
    {"BASE", Statement::kBase},
    {"MSR", Statement::kMsr},
    {"PORT", Statement::kPort},
}};

// TYPE: keyboard types by index (block 1 matrix size), and a word for each that holds its code
// (what sources written from images state).
inline constexpr std::array kTypes = {"ALD"sv, "BIR"sv, "CED"sv, "DOG"sv, "ELM"sv,
                                      "FIR"sv, "GUM"sv, "HAZ"sv, "IVY"sv, "MAP"sv};
inline constexpr std::array kTypeWords = {"ALDER"sv, "BIRCH"sv, "CEDAR"sv, "DOGWOOD"sv, "ELM"sv,
                                          "FIR"sv,   "GUM"sv,   "HAZEL"sv, "IVY"sv,     "MAPLE"sv};

// LANG: languages by index and their configuration-byte codes; lock letters.
inline constexpr std::array kLanguages = {"US"sv, "GR"sv, "FR"sv, "UK"sv,
                                          "SG"sv, "SF"sv, "IT"sv, "SP"sv};
inline constexpr std::array<uint8_t, 8> kLanguageCodes = {0x00, 0x18, 0x28, 0x30,
                                                          0x40, 0x50, 0x60, 0x70};
inline constexpr std::array kLockModes = {"C"sv, "S"sv};

// INTER: interfaces (configuration bits 0-2), baud rates (serial bits 0-2), parities (index AND
// 3 in bits 5-6), data bits.
inline constexpr std::array kInterfaces = {"AT"sv, "PC"sv, "COM"sv};
inline constexpr std::array kComBauds = {"38"sv, "19"sv, "96"sv, "48"sv,
                                         "24"sv, "12"sv, "60"sv, "30"sv};
// The rates in full, by baud code; each holds its entry of kComBauds first.
inline constexpr const auto& kComBaudWords = image::kSerialBaudTexts;
inline constexpr std::string_view kComParityLetters = image::kSerialParityLetters;
inline constexpr std::array kComParities = {"N"sv, "M"sv, "E"sv, "O"sv, "S"sv};
inline constexpr std::array kComDataBits = {"7"sv, "8"sv};

// RATE: typematic rates and their codes, delays (index in bits 5-6), slow output speeds.
inline constexpr std::array kRates = {"30"sv, "20"sv, "10"sv, "2"sv};
inline constexpr std::array<uint8_t, 4> kRateCodes = {0x00, 0x04, 0x0C, 0x1F};
inline constexpr std::array kDelays = {"250"sv, "500"sv, "750"sv, "1000"sv};
inline constexpr std::string_view kSpeedLetters = "DFMVS";
inline constexpr std::array kSpeedWords = {"DEFAULT"sv, "FAST"sv, "MEDIUM"sv, "VERY SLOW"sv,
                                           "SLOW"sv};  // by speed letter
inline constexpr std::array<uint8_t, 5> kSpeedCodes = {0x00, 0x20, 0x24, 0x3F, 0x2C};

// Block 1 bytes that MOD and MSR change.
enum class ModeByte : uint8_t { kLow, kHigh, kSpeed };

// MSR options: the bits each one clears and sets.
struct MsrOption {
    std::string_view name;
    ModeByte byte;
    uint8_t clear;
    uint8_t set;
};
inline constexpr std::array<MsrOption, 7> kMsrOptions = {{
    {"NA", ModeByte::kLow, 0x08, 0x00},
    {"N1", ModeByte::kLow, 0x01, 0x00},
    {"N2", ModeByte::kLow, 0x02, 0x00},
    {"N3", ModeByte::kLow, 0x04, 0x00},
    {"NSE", ModeByte::kHigh, 0x00, 0x08},
    {"LRC", ModeByte::kHigh, 0x00, 0x10},
    {"M3", ModeByte::kHigh, 0x00, 0x20},
}};
inline constexpr std::array kMsrOptionNames = {"NA"sv,  "N1"sv,  "N2"sv, "N3"sv,
                                               "NSE"sv, "LRC"sv, "M3"sv};

// PORT parameters: baud rates 0-6 (with their init texts), parities, data bits, stop bits,
// NRTS.
inline constexpr int kPortBaudCount = 7;  // baud rates come first, then parities
inline constexpr int kPortFirstDataBits = 10;
inline constexpr int kPortFirstStopBits = 12;
inline constexpr int kPortNrts = 14;
inline constexpr std::array kPortParams = {"96"sv, "192"sv, "48"sv, "24"sv, "12"sv,
                                           "60"sv, "30"sv,  "E"sv,  "O"sv,  "N"sv,
                                           "7"sv,  "8"sv,   "2"sv,  "1"sv,  "NRTS"sv};
inline constexpr std::array kPortBaudTexts = {"9600"sv, "19200"sv, "4800"sv, "2400"sv,
                                              "1200"sv, "600"sv,   "300"sv};

// MOD names, compared as prefixes of the text after the sign, and the bit each one switches:
// set by '+' and cleared by '-', or the other way round. The health-insurance card formats
// BA0-BA2 (format 0-2, either sign) set device-mode bits 0040 and 0100 together instead.
struct ModSwitch {
    std::string_view name;
    ModeByte byte;
    uint8_t bit;
    bool on_with_plus;
    int health_format = -1;
};
inline constexpr std::array<ModSwitch, 18> kModSwitches = {{
    {"T1", ModeByte::kLow, 0x01, true},
    {"T2", ModeByte::kLow, 0x02, true},
    {"T3", ModeByte::kLow, 0x04, true},
    {"MSR", ModeByte::kLow, 0x08, true},
    {"FCR", ModeByte::kLow, 0x10, true},
    {"KL", ModeByte::kLow, 0x20, true},
    {"KVK", ModeByte::kLow, 0x40, true},
    {"BCR", ModeByte::kLow, 0x80, true},
    {"BA0", ModeByte::kLow, 0, true, 0},
    {"BA1", ModeByte::kLow, 0, true, 1},
    {"BA2", ModeByte::kLow, 0, true, 2},
    {"EF", ModeByte::kHigh, 0x02, false},
    {"EC", ModeByte::kHigh, 0x04, false},
    {"SE", ModeByte::kHigh, 0x08, false},
    {"MCO", ModeByte::kSpeed, 0x80, true},
    {"M3", ModeByte::kHigh, 0x20, true},
    {"MCS", ModeByte::kHigh, 0x10, true},
    {"IEK", ModeByte::kHigh, 0x40, false},
}};

// Attribute letters after '/' and the attribute bits they set, in their trial order; /C also
// sets the no-restore bit. The standard-key sign /S follows them (it replaces the attributes).
struct AttributeSign {
    char letter;
    uint8_t bits;
};
inline constexpr std::array<AttributeSign, 7> kAttributeSigns = {
    {{'K', 0x01}, {'A', 0x02}, {'P', 0x04}, {'M', 0x08}, {'R', 0x10}, {'L', 0x20}, {'C', 0x50}}};
inline constexpr char kStandardKeySign = 'S';

// Level names after '+' or '-' and their level bits, in their trial order.
struct LevelName {
    std::string_view name;
    uint8_t bit;
};
inline constexpr std::array<LevelName, 8> kLevelNames = {{{"K", 0x80},
                                                          {"CL", 0x40},
                                                          {"NL", 0x20},
                                                          {"SL", 0x10},
                                                          {"A", 0x08},
                                                          {"C", 0x04},
                                                          {"S", 0x02},
                                                          {"L", 0x01}}};

// The sound bytes a source starts from: click volume and duration, alarm volume and duration.
inline constexpr std::array<uint8_t, 4> kDefaultSound = image::kDefaultSound;

// The level name of level bit `bit` (empty for none).
constexpr std::string_view level_name(uint8_t bit) {
    for (const LevelName& l : kLevelNames)
        if (l.bit == bit) return l.name;
    return {};
}

// The letter after '/' that writes attribute bit `bit`: the sign whose highest bit it is (the
// no-restore bit that /C sets with it has its own letter). 0 for a bit no sign names.
constexpr char attribute_letter(uint8_t bit) {
    for (const AttributeSign& a : kAttributeSigns)
        if (std::bit_floor(a.bits) == bit) return a.letter;
    return 0;
}

}  // namespace keytext::kw
