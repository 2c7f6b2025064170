// The text of the table listings: record signs, record lines and the setup header.
#include "keytext/listing.h"

#include <array>
#include <cstdio>
#include <span>

#include "core/image_layout.h"
#include "core/settings.h"
#include "keytext/content_to_text.h"
#include "keytext/layout.h"
#include "keytext/text_to_content.h"

namespace keytext {

namespace {

// Level names of the mask bits 01 to 80.
constexpr std::array<std::string_view, 8> kLevelNames = {"L", "S", "C", "A", "SL", "NL", "CL", "K"};
// Attribute letters of the attribute bits 01 to 80.
constexpr std::string_view kAttributeLetters = "KAPMRLCX";
// Type words of the models 0-9: each holds the compiler's type code (model 9 reads as HAZ).
constexpr std::array<std::string_view, 10> kTypeWords = {
    "ALDERS", "BIR", "Cedrix", "DOGROSE", "ELMTREE", "Fir", "Gum", "HAZELNUT", "Ivy", "HAZELNUT"};

std::string format(const char* fmt, auto... args) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, fmt, args...);
    return buffer;
}

std::string escape_quotes(std::string_view text) {
    std::string out;
    for (char ch : text) {
        if (ch == '"') out += '\\';
        out += ch;
    }
    return out;
}

// The external init string in the quoted form that the PORT statement reads back unchanged:
// control characters, the escape characters and bytes from 7F on as "\xNN".
std::string port_string(std::string_view text) {
    std::string out;
    for (char ch : text) {
        const auto b = static_cast<uint8_t>(ch);
        if (b < 0x20 || b >= 0x7F || ch == '"' || ch == '\\' || ch == '^') {
            out += format("\\x%02X", b);
        } else {
            out += ch;
        }
    }
    return out;
}

// What a hot key's scan code reads back from: the compiler converts the text with the hot
// key's Shift, Ctrl, Alt and lock levels held (the key LED level 01 is no modifier), adds the Ctrl,
// Shift and Alt make codes it meets to those levels and takes the first other make code.
bool hotkey_text_reads_back(const std::string& text, uint8_t value, uint8_t mask, uint8_t code) {
    uint8_t out[kListingLineMax + 1];
    const uint8_t held = static_cast<uint8_t>(value & mask & 0x7E);
    if (ASCII_to_Scancode(out, text, sizeof out, held, false) != static_cast<int>(text.size()))
        return false;
    uint8_t added = 0;
    for (const uint8_t* p = out; *p; ++p) {
        if (*p == 0x1D)
            added |= image::kLevelCtrl;
        else if (*p == 0x2A || *p == 0x36)
            added |= image::kLevelShift;
        else if (*p == 0x38)
            added |= image::kLevelAlt;
        else if (*p < 0x80)
            return *p == code && (added & ~held) == 0;
    }
    return false;
}

// The hot key's scan code as the text typed on its levels; where no text reads back the same
// on those levels, as the byte itself ("%58H").
std::string hotkey_content(uint8_t value, uint8_t mask, uint8_t code) {
    if (code == 0) return "\"\"";
    const uint8_t bytes[1] = {code};
    const std::string text = bin2ascii(bytes, static_cast<uint8_t>(value & mask & 0x7E));
    if (hotkey_text_reads_back(text, value, mask, code)) return "\"" + escape_quotes(text) + "\"";
    return format("%%%02XH", code);
}

std::string speed_word(uint8_t slow) {
    // Bit 80 (make codes only) is no speed: with no rate set the speed is the default.
    if ((slow & 0x7F) == 0) return ",DEFAULT";
    const int v = slow & 0x1E;
    if (v == 0) return ",FAST";
    if (v <= 6) return ",MEDIUM";
    if (v <= 14) return ",SLOW";
    return ",VERY SLOW";
}

std::string port_line() {
    std::string line;
    const std::string_view init = c_string(intInitString);
    if (!init.empty() && static_cast<uint8_t>(init[0]) == 0x01) {
        line = "Port ";
        size_t i = 1;
        for (int commas = 0; i < init.size(); ++i) {
            line += init[i];
            if (init[i] == ',' && ++commas == 3) {
                if (++i < init.size()) line += init[i];
                ++i;
                break;
            }
        }
        const size_t eot = init.find('\x04', i);
        const bool nrts = eot != std::string_view::npos && eot + 1 < init.size() &&
                          static_cast<uint8_t>(init[eot + 1]) == 0x13;
        line += nrts ? ",NRTS" : ",";
        line += ",\"" + port_string(c_string(extInitString)) + "\"";
    }
    return line + " \n";
}

}  // namespace

std::string get_key_maske(const LevelRecord& record) {
    uint8_t mask = record.mask;
    const uint8_t value = record.value;
    // Bit 80: a record tested on key press shows no K sign, one that ignores the key state
    // shows +K, one sent on release -K.
    if ((value & image::kLevelBreak) == 0) mask ^= image::kLevelBreak;
    std::string signs;
    for (int bit = 0; bit < 8; ++bit) {
        const uint8_t b = static_cast<uint8_t>(1 << bit);
        if ((mask & b) == 0) continue;
        const bool on = b == image::kLevelBreak ? (value & b) == 0 : (value & b) != 0;
        signs += on ? '+' : '-';
        signs += kLevelNames[static_cast<size_t>(bit)];
    }
    uint8_t attributes = record.attributes;
    // "/S" stands for key click, auto-repeat, make/break and no restore on an untested key
    // state; only such a record is written with it, so that it reads back the same.
    constexpr uint8_t kStandard = image::kAttrKeyclick | image::kAttrAutorepeat |
                                  image::kAttrMakeBreak | image::kAttrNoRestore;
    if ((attributes & kStandard) == kStandard && (record.mask & image::kLevelBreak) == 0) {
        signs += "/S";
        attributes &= static_cast<uint8_t>(~(kStandard & ~image::kAttrNoRestore));
    }
    for (int bit = 0; bit < 8; ++bit) {
        if (attributes & (1 << bit)) {
            signs += '/';
            signs += kAttributeLetters[static_cast<size_t>(bit)];
        }
    }
    return signs;
}

std::string hotkey_signs(uint8_t value, uint8_t mask) {
    std::string signs;
    for (int bit = 0; bit < 8; ++bit) {
        const uint8_t b = static_cast<uint8_t>(1 << bit);
        if ((mask & b) == 0) continue;
        signs += (value & b) ? '+' : '-';
        signs += kLevelNames[static_cast<size_t>(bit)];
    }
    return signs;
}

std::string listing_content(const LevelRecord& record, int input_mode) {
    const std::span<const uint8_t> content = content_of(record);
    if (input_mode == 1) {
        std::string text;
        for (uint8_t b : content) text += format("{\\x%02X}", b);
        return text;
    }
    if (record.attributes & image::kAttrCharacters) {
        // A backslash pairs with the character after it: before a double quote or at the end
        // it goes outside the quotes as the character item #5CH.
        const std::string text = BIN_to_ASCII_String(content);
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\') {
                if (i + 1 < text.size() && text[i + 1] != '"') {
                    out += text.substr(i++, 2);  // read back as the same two characters
                } else {
                    out += "\" #5CH \"";
                }
            } else {
                if (text[i] == '"') out += '\\';
                out += text[i];
            }
        }
        return out;
    }
    return escape_quotes(bin2ascii(content, record.value));
}

std::string record_line(std::string_view position, const LevelRecord& record, int input_mode) {
    std::string line =
        format("%3.*s", static_cast<int>(std::min<size_t>(position.size(), 16)), position.data());
    line += get_key_maske(record);
    line += ": \"";
    line += listing_content(record, input_mode);
    line += input_mode == 1 ? "\" " : "\"";
    if (line.size() > kListingLineMax) line.resize(kListingLineMax);
    return line;
}

std::string setup_header(std::string_view name, int& lines) {
    std::string h;
    h += "! " + std::string(name) + "\n!\n! Keyboard setup:\n!\n";
    lines = 18;
    // The lock mode goes with the language, so that a lock other than the language's usual
    // one reads back.
    h += "LANGUAGE " + std::string(language_name(language)) + (shiftlock ? ",S" : ",C") + "\n";
    h += "TYPE " + std::string(kTypeWords[(matrix_size & 0xFF) < 10 ? (matrix_size & 0xFF) : 1]) +
         "\n";
    const uint8_t format_byte = interface[1];
    switch (interface[0]) {
        case image::kInterfaceAT:
            h += "INTERFACE AT\n";
            ++lines;
            break;
        case image::kInterfaceXT:
            h += "INTERFACE PC\n";
            ++lines;
            break;
        case image::kInterfaceRS232:
            h += "INTERFACE COM:" +
                 std::string(image::kSerialBaudTexts[format_byte & image::kSerialBaudMask]) + "," +
                 image::kSerialParityLetters[(format_byte & image::kSerialParityMask) >> 5] + ",";
            h += (format_byte & image::kSerial8Bits) ? '8' : '7';
            // The handshake in the form the compiler reads after the data bits.
            h += (format_byte & image::kSerialCts) ? ",H\n" : ",1\n";
            ++lines;
            break;
        default:
            break;
    }
    h += format("SOUND %1.0f,%1.0f,", sound_parameter[0] / 2.55, sound_parameter[1] * 20.0);
    h += format("%1.0f,%1.0f\n", sound_parameter[2] / 2.55, sound_parameter[3] * 20.0);
    for (int i = 0; i < 2; ++i) {
        const uint8_t* k = hotkey.data() + 3 * i;
        h += "HOTKEY" + std::string(1, static_cast<char>('0' + i)) + " " +
             hotkey_signs(k[0], k[1]) + ": " + hotkey_content(k[0], k[1], k[2]) + "\n";
    }
    const uint16_t dm = default_device_mode;
    auto sign = [](bool on, const char* name) {
        return std::string(on ? " +" : " -") + name + ",";
    };
    h += "MODE";
    h += sign(dm & image::kDevMsrAutoInput, "MSR");
    h += sign(dm & image::kDevBarcodeAutoInput, "BCR");
    h += sign(dm & image::kDevCardAutoInput, "FCR");
    h += sign(dm & image::kDevKeyLockAutoInput, "KL");
    const bool ba0 = dm & image::kDevHealthCardBA0, ba2 = dm & image::kDevHealthCardBA2;
    h += ba0 && ba2 ? " +BA2," : ba0 ? " +BA0," : " +BA1,";
    h += sign(slow_output_speed & image::kSlowOutputMakeOnly, "MCO");
    h += (dm & image::kDevNoExternalKeyboard) ? " -IEK" : " +IEK";
    h += " \n\n";
    const uint8_t t = default_repeat;
    h += format("RATE %3.0f,%d", 240.0 / ((8 + (t & 7)) * (1 << ((t >> 3) & 3))),
                (((t >> 5) & 3) + 1) * 250);
    h += speed_word(static_cast<uint8_t>(slow_output_speed)) + "\n";
    h += port_line();
    h += "MSR";
    if (!(dm & image::kDevMsrAutoInput)) h += " NA,";
    if (!(dm & image::kDevTrack1)) h += " N1,";
    if (!(dm & image::kDevTrack2)) h += " N2,";
    if (!(dm & image::kDevTrack3)) h += " N3,";
    if (dm & image::kDevSentinelsOff) h += " NSE,";
    if (dm & image::kDevMsrChecksum) h += " LRC,";
    if (dm & image::kDevMsr3Fix) h += " M3,";
    h += " \"" + std::string(c_string(MSR_BadReadString)) + "\"\n\n";
    h += "!\n! Key assignment:\n!\n";
    return h;
}

}  // namespace keytext
