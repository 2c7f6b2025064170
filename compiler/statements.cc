// TYPE, LANG, INTER, SOUND, SND, BASE, DEF, hot keys, MOD, RATE, MSR and PORT.
#include "compiler/statements.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "compiler/check_log.h"
#include "compiler/key_line.h"
#include "compiler/messages.h"
#include "compiler/operands.h"

namespace ktbc {
namespace {

// Returns a reference into the image header, so assignments through it change the image directly.
uint8_t& config(Compiler& c) {
    return c.image.header[image::kConfig];
}
// Two pairs of bytes, each a volume followed by a duration: the first pair is the one SND selects
// with K, the second the one it selects with A.
uint8_t* sound(Compiler& c) {
    return c.image.header.data() + image::kSound;
}
uint8_t* model_block(Compiler& c) {
    return c.image.block(image::kBlockModel).data.data();
}

// Scales percent to 0..255, rounding down: 50 gives 127 and 100 gives 255. The product is formed
// in long long because parse_number can return up to 1000000000, which times 255 would overflow an
// int.
uint8_t volume_byte(int percent) {
    return static_cast<uint8_t>(static_cast<long long>(percent) * 255 / 100);
}
// Durations are stored in steps of 20 ms with the remainder dropped, so 100 gives 5 and 50 gives
// 2.
uint8_t duration_byte(int ms) {
    return static_cast<uint8_t>(ms / 20);
}

// Longer data is cut without a message to one byte less than the buffer holds. Bytes behind the
// new length keep their old content, so readers must go by the length.
void set_block(BlockBuffer& b, const uint8_t* data, size_t n) {
    n = std::min(n, b.data.size() - 1);
    std::copy(data, data + n, b.data.begin());
    b.length = static_cast<uint8_t>(n);
}

void handle_type(Compiler& c) {
    int type = lookup_field(c, kw::kTypes, true);
    if (type < 0) {
        report_error(c, msg::kUnknownType, c.field);
        return;
    }
    model_block(c)[kModelByte] = static_cast<uint8_t>(type);
    c.image.type = type;
    if (c.log != nullptr) c.log->last_type = c.line.place(c.line.word());
    c.image.capacity = type == 5 || type == 6 ? kSmallCapacity : kDefaultCapacity;
}

void handle_lang(Compiler& c) {
    uint8_t& cfg = config(c);
    int lang = lookup_field(c, kw::kLanguages, true);
    if (lang >= 0) {
        cfg = (cfg & image::kConfigInterfaceMask) | kw::kLanguageCodes[lang];
        c.image.language = static_cast<uint8_t>(lang);
    } else {
        report_error(c, msg::kUnknownLanguage, c.field);
    }
    int lock = lookup_field(c, kw::kLockModes, false);
    if (lock == 0) cfg &= ~image::kConfigShiftLock;
    if (lock == 1) cfg |= image::kConfigShiftLock;
    if (lock == kNoMatch) report_error(c, msg::kUnknownLock, c.field);
    c.image.shift_lock = (cfg & image::kConfigShiftLock) ? 1 : 0;
}

void handle_inter(Compiler& c) {
    // Turns the first colon into a comma so that lookup_field cuts the interface name off from the
    // settings behind it.
    if (char* colon = std::strchr(c.scan, ':')) *colon = ',';
    int interface = lookup_field(c, kw::kInterfaces, false);
    if (interface < 0) {
        report_error(c, msg::kUnknownInterface, c.field);
        return;
    }
    uint8_t& cfg = config(c);
    cfg = (cfg & ~image::kConfigInterfaceMask) | static_cast<uint8_t>(interface);
    if (interface != image::kInterfaceRS232) return;

    uint8_t& format = c.image.header[image::kSerialFormat];
    // Each RS232 statement starts again from the default format, so an omitted field means the
    // default and not the value of an earlier statement. The fields are applied one by one; an
    // unknown one stops the handler but leaves those before it in place.
    format = image::kSerialDefaultFormat;
    int baud = lookup_field(c, kw::kComBauds, true);
    if (baud == kNoMatch) {
        report_error(c, msg::kUnknownBaudrate, c.field);
        return;
    }
    if (baud >= 0) format = (format & ~image::kSerialBaudMask) | static_cast<uint8_t>(baud);
    int parity = lookup_field(c, kw::kComParities, false);
    if (parity == kNoMatch) {
        report_error(c, msg::kUnknownParity, c.field);
        return;
    }
    // The two low bits of the table index become bits 5 and 6, so index 2 gives 0x40, and indexes
    // that differ by 4 share a code.
    if (parity >= 0)
        format = (format & ~image::kSerialParityMask) | static_cast<uint8_t>((parity & 3) << 5);
    int bits = lookup_field(c, kw::kComDataBits, false);
    if (bits == kNoMatch) {
        report_error(c, msg::kUnknownDataLength, c.field);
        return;
    }
    if (bits == 0) format &= ~image::kSerial8Bits;
    if (bits == 1) format |= image::kSerial8Bits;
    // Only the first remaining character is examined, and anything other than H is passed over
    // without a message.
    if (*c.scan == 'H') format |= image::kSerialCts;
}

void handle_sound(Compiler& c) {
    uint8_t* s = sound(c);
    // Reads volume, duration, volume, duration. An absent field keeps the byte already in the
    // header. A duration of 0 ends the statement, but the volume read before it has been stored.
    for (int i = 0; i < 4; i += 2) {
        int volume = parse_number(c);
        if (volume >= 0) s[i] = volume_byte(volume);
        int duration = parse_number(c);
        if (duration == 0) {
            report_error(c, "%s", msg::kDurationZero);
            return;
        }
        if (duration > 0) s[i + 1] = duration_byte(duration);
    }
}

void handle_snd(Compiler& c, std::string_view word) {
    // The fourth letter of the statement word picks the byte pair; a shorter word yields NUL and
    // is reported.
    const char which = word.size() > 3 ? word[3] : '\0';
    if (which != 'K' && which != 'A') {
        // A string_view need not end in a NUL, so the word is copied into a string for the %s
        // conversion; the temporary lives until the call returns.
        report_error(c, msg::kUnknownSndCode, std::string(word).c_str());
        return;
    }
    uint8_t* s = sound(c) + (which == 'K' ? 0 : 2);
    int volume = parse_number(c);
    if (volume >= 0) s[0] = volume_byte(volume);
    // Unlike handle_sound, this statement accepts a duration of 0 and stores it.
    int duration = parse_number(c);
    if (duration >= 0) s[1] = duration_byte(duration);
}

void handle_base(Compiler& c) {
    const char first = *c.scan;
    if (first == 'H' || first == 'Z') {
        // The base stays in force for later parse_number calls that meet no H or Z suffix. Only
        // the first character counts.
        c.hex_base = first == 'H';
        return;
    }
    // Makes a NUL-terminated string of the one character for the message; with no operand the
    // quotes are empty.
    const char shown[2] = {first, '\0'};
    report_error(c, msg::kUnknownBase, shown);
}

void handle_def(Compiler& c) {
    // The signs modify a copy of the built-in default level, not the previous DEF, so DEF
    // statements do not add up. The result is stored whatever read_signs returns.
    LevelTriple level = kDefaultLevel;
    read_signs(c, level);
    c.image.def = level;
}

void handle_hotkey(Compiler& c, std::string_view word) {
    const char last = word.empty() ? '\0' : word.back();
    if (last != '0' && last != '1') {
        report_error(c, msg::kWrongHotkeyCode, std::string(word).c_str());
        return;
    }
    LevelTriple level{0, 0, 0};
    if (!read_signs(c, level)) return;
    if (c.log != nullptr)
        c.log->hotkeys.push_back({c.line.place(c.line.word()), last - '0', level});
    level.mask &= ~image::kLevelBreak;
    level.value &= ~image::kLevelBreak;
    // A hot key line without key strings states a hot key without a scan code (switched off).
    const char* rest = c.scan;
    while (*rest == ' ' || *rest == ',' || *rest == ':') ++rest;
    const bool no_items = *rest == '\0';
    std::vector<uint8_t> content = read_key_strings(c, level);
    uint8_t scan_code = 0;
    for (uint8_t b : content) {
        uint8_t bit = 0;
        if (b == 0x1D) bit = image::kLevelCtrl;
        if (b == 0x2A || b == 0x36) bit = image::kLevelShift;
        if (b == 0x38) bit = image::kLevelAlt;
        if (bit != 0) {
            level.value |= bit;
            level.mask |= bit;
        } else if (b < 0x80) {
            scan_code = b;
            break;
        }
    }
    if (scan_code == 0 && !no_items) report_error(c, "%s", msg::kNoValidHotchar);
    uint8_t* hotkey = c.image.header.data() + image::kHotkeys + 3 * (last - '0');
    hotkey[0] = level.value;
    hotkey[1] = level.mask;
    hotkey[2] = scan_code;
}

uint8_t& mode_byte(Compiler& c, kw::ModeByte which) {
    uint8_t* b = model_block(c);
    // The speed case leaves the switch and meets the final return, so the function returns a
    // reference on every path without a default label.
    switch (which) {
        case kw::ModeByte::kLow:
            return b[kDeviceModeLow];
        case kw::ModeByte::kHigh:
            return b[kDeviceModeHigh];
        case kw::ModeByte::kSpeed:
            break;
    }
    return b[kSlowOutputByte];
}

void apply_mod(Compiler& c, const kw::ModSwitch& s, bool plus) {
    // A health format of 0 to 2 is spread over bit 6 of the low byte and bit 0 of the high byte: 0
    // sets only the first, 1 clears both and 2 sets both. The sign plays no part.
    if (s.health_format >= 0) {
        uint8_t& low = mode_byte(c, kw::ModeByte::kLow);
        uint8_t& high = mode_byte(c, kw::ModeByte::kHigh);
        low = (low & 0xBF) | (s.health_format != 1 ? 0x40 : 0x00);
        high = (high & 0xFE) | (s.health_format == 2 ? 0x01 : 0x00);
        return;
    }
    uint8_t& byte = mode_byte(c, s.byte);
    // Some switches work the other way round: when on_with_plus is false, a minus sets the bit and
    // a plus clears it.
    if (plus == s.on_with_plus) {
        byte |= s.bit;
    } else {
        byte &= ~s.bit;
    }
}

void handle_mod(Compiler& c) {
    char* p = c.scan;
    while (*p != '\0') {
        const char sign = *p;
        if (sign == ',') {
            ++p;
            continue;
        }
        if (sign != '+' && sign != '-') {
            report_error(c, msg::kUnknownModSign, p);
            break;
        }
        const kw::ModSwitch* found = nullptr;
        for (const kw::ModSwitch& s : kw::kModSwitches) {
            // Compares only the length of the table name, and the first hit wins, so a name that
            // begins with another one must stand before it in the table.
            if (std::strncmp(p + 1, s.name.data(), s.name.size()) == 0) {
                found = &s;
                break;
            }
        }
        if (found == nullptr) {
            report_error(c, msg::kUnknownParameter, p);
            ++p;
            continue;
        }
        apply_mod(c, *found, sign == '+');
        // Moves past the sign and the name only, so switches may follow each other with or without
        // a comma.
        p += 1 + found->name.size();
    }
    c.scan = p;
}

void handle_rate(Compiler& c) {
    uint8_t& typematic = c.image.block(image::kBlockTypematic).data[0];
    int rate = lookup_field(c, kw::kRates, false);
    if (rate == kNoMatch) {
        report_error(c, msg::kUnknownRate, c.field);
        return;
    }
    // An absent rate keeps the current one, while the delay below is required. A rate stored here
    // stays even if the delay is then rejected.
    if (rate >= 0) typematic = (typematic & ~image::kRateMask) | kw::kRateCodes[rate];
    int delay = lookup_field(c, kw::kDelays, false);
    if (delay < 0) {
        report_error(c, msg::kUnknownDelay, c.field);
        return;
    }
    // The delay index goes into the bits from 5 upwards, so index 2 gives 0x40.
    typematic = (typematic & ~image::kTypematicDelayMask) | static_cast<uint8_t>(delay << 5);
    // The speed letter is read without lookup_field, so the field for the error message has to be
    // set by hand.
    c.field = c.scan;
    if (*c.scan == '\0') return;
    size_t speed = kw::kSpeedLetters.find(*c.scan);
    if (speed == std::string_view::npos) {
        report_error(c, msg::kUnknownSpeed, c.field);
        return;
    }
    uint8_t& slow = model_block(c)[kSlowOutputByte];
    // Keeps the make-only setting, which shares this byte, and replaces everything else with the
    // speed code.
    slow = (slow & image::kSlowOutputMakeOnly) | kw::kSpeedCodes[speed];
}

void handle_msr(Compiler& c) {
    mode_byte(c, kw::ModeByte::kLow) |= 0x0F;
    mode_byte(c, kw::ModeByte::kHigh) &= 0xC7;
    for (;;) {
        const char* quote = std::strchr(c.scan, '"');
        const char* comma = std::strchr(c.scan, ',');
        if (quote == nullptr || comma == nullptr || comma > quote) break;
        int option = lookup_field(c, kw::kMsrOptionNames, false);
        if (option < 0) {
            report_error(c, msg::kUnknownParameter, c.field);
            continue;
        }
        const kw::MsrOption& o = kw::kMsrOptions[option];
        uint8_t& byte = mode_byte(c, o.byte);
        byte = (byte & ~o.clear) | o.set;
    }
    const char* first = std::strchr(c.scan, '"');
    const char* last = first ? std::strrchr(first, '"') : nullptr;
    if (first == nullptr || last == first) return;
    if (c.log != nullptr) c.log->strings.push_back({LoggedString::kBadRead, c.line.place(first)});
    set_block(c.image.block(image::kBlockBadRead), reinterpret_cast<const uint8_t*>(first + 1),
              last - first - 1);
}

// Takes lower-case digits as well, unlike hex_value in operands.cc.
int hex_digit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

char upper(char ch) {
    return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

// The device's init string: \xhh gives a byte, ^c a control character, \c the character c.
std::vector<uint8_t> unescape_init_string(const char* p, const char* end) {
    std::vector<uint8_t> out;
    while (p < end) {
        // Dropping the backslash leaves the caret for the branch below, so \^M and ^M both give
        // 0x0D.
        if (*p == '\\' && p + 1 < end && p[1] == '^') ++p;  // \^ keeps the control meaning
        if (*p == '\\') {
            ++p;
            if (p == end) break;
            if (*p == 'x' || *p == 'X') {
                int value = 0;
                int digits = 0;
                // At most two digits are taken, so \x41B gives the byte 0x41 followed by the
                // letter B. With no digit at all the result is a plain X, as for any other escaped
                // letter.
                while (digits < 2 && p + 1 + digits < end && hex_digit(p[1 + digits]) >= 0)
                    value = value * 16 + hex_digit(p[1 + digits++]);
                out.push_back(static_cast<uint8_t>(digits > 0 ? value : 'X'));
                p += 1 + digits;
            } else {
                out.push_back(static_cast<uint8_t>(upper(*p++)));
            }
        } else if (*p == '^') {
            ++p;
            if (p == end) break;
            // Control characters are the upper-case code less 0x40: M is 0x4D and gives 0x0D, and
            // a small m does the same.
            out.push_back(static_cast<uint8_t>(upper(*p++) - 0x40));
        } else {
            out.push_back(static_cast<uint8_t>(*p++));
        }
    }
    return out;
}

void handle_port(Compiler& c) {
    BlockBuffer& params = c.image.block(image::kBlockBarcodeParams);
    BlockBuffer& init = c.image.block(image::kBlockBarcodeInit);
    params.length = 0;
    init.length = 0;

    char* first = std::strchr(c.scan, '"');
    char* end = first ? first : c.scan + std::strlen(c.scan);
    const char saved = *end;
    *end = '\0';
    int baud = 0;
    char parity = 'E', data_bits = '7', stop_bits = '2';
    bool nrts = false;
    bool ok = true;
    while (c.scan < end) {
        int param = lookup_field(c, kw::kPortParams, false);
        if (param == kAbsent) continue;
        if (param == kNoMatch) {
            param = find_keyword(c.field, kw::kPortParams, true);
            if (param < 0 || param >= kw::kPortBaudCount) {
                report_error(c, msg::kUnknownParameter, c.field);
                ok = false;
                break;
            }
        }
        if (param < kw::kPortBaudCount) {
            baud = param;
        } else if (param == kw::kPortNrts) {
            nrts = true;
        } else {
            const char letter = kw::kPortParams[param][0];
            char& group = param < kw::kPortFirstDataBits   ? parity
                          : param < kw::kPortFirstStopBits ? data_bits
                                                           : stop_bits;
            group = letter;
        }
    }
    *end = saved;
    if (!ok) return;

    std::vector<uint8_t> text = {0x01};
    const std::string_view rate = kw::kPortBaudTexts[baud];
    text.insert(text.end(), rate.begin(), rate.end());
    for (char ch : {',', parity, ',', data_bits, ',', stop_bits}) text.push_back(ch);
    text.push_back(0x04);
    text.push_back(nrts ? 0x13 : 0x11);
    set_block(params, text.data(), text.size());

    if (first == nullptr) return;
    const char* last = std::strrchr(first, '"');
    if (last == first) return;
    if (c.log != nullptr)
        c.log->strings.push_back({LoggedString::kInitString, c.line.place(first)});
    std::vector<uint8_t> bytes = unescape_init_string(first + 1, last);
    set_block(init, bytes.data(), bytes.size());
}

}  // namespace

void run_statement(Compiler& c, kw::Statement statement, std::string_view word) {
    using kw::Statement;
    // Only the SND and hot key handlers need the statement word, because it carries their K or A
    // and their 0 or 1.
    switch (statement) {
        case Statement::kType:
            handle_type(c);
            break;
        case Statement::kLang:
            handle_lang(c);
            break;
        case Statement::kInter:
            handle_inter(c);
            break;
        case Statement::kSound:
            handle_sound(c);
            break;
        case Statement::kSnd:
            handle_snd(c, word);
            break;
        case Statement::kBase:
            handle_base(c);
            break;
        case Statement::kDef:
            handle_def(c);
            break;
        case Statement::kKey:
            handle_hotkey(c, word);
            break;
        case Statement::kMod:
            handle_mod(c);
            break;
        case Statement::kRate:
            handle_rate(c);
            break;
        case Statement::kMsr:
            handle_msr(c);
            break;
        case Statement::kPort:
            handle_port(c);
            break;
    }
}

}  // namespace ktbc
