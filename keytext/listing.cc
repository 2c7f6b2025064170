// The text of the table listings: record signs, record lines, the setup header and the KTS
// listing with its comments on what the source language cannot state.
#include "keytext/listing.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <vector>

#include "core/image_layout.h"
#include "core/key_position.h"
#include "core/settings.h"
#include "keytext/content_to_text.h"
#include "keytext/layout.h"
#include "keytext/record_source.h"
#include "keytext/text_to_content.h"
#include "keytext/vocabulary.h"

using namespace core;

namespace keytext {

namespace {

// Type words of the models 0-9: each holds the compiler's type code (model 9 reads as HAZ).
constexpr std::array<std::string_view, 10> kTypeWords = {
    "ALDERS", "BIR", "Cedrix", "DOGROSE", "ELMTREE", "Fir", "Gum", "HAZELNUT", "Ivy", "HAZELNUT"};
constexpr int kLastModel = 9;
// The type whose position names cover every matrix key.
constexpr int kEveryPositionType = 1;
constexpr std::string_view kEveryPositionWord = "BIRCH";
// What the compiler's statements can give back.
using keytext::kw::kRateCodes;
using keytext::kw::kSpeedCodes;
// Raw bytes per comment line of a record that no source line holds.
constexpr size_t kBytesPerCommentLine = 16;

std::string format(const char* fmt, auto... args) {
    char buffer[128];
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

// The header being written, with a comment line for every setting it cannot state.
struct Header {
    std::string text;
    int inexact = 0;
    void line(const std::string& l) { text += l + "\n"; }
    void lost(const std::string& what) {
        text += "! not listed exactly: " + what + "\n";
        ++inexact;
    }
};

// What a hot key's scan code reads back from: the compiler converts the text with the hot
// key's Shift, Ctrl, Alt and lock levels held (the key LED level 01 is no modifier), adds the Ctrl,
// Shift and Alt make codes it meets to those levels and takes the first other make code.
bool hotkey_text_reads_back(const std::string& text, uint8_t value, uint8_t mask, uint8_t code) {
    uint8_t out[image::kMaxContent + 1];
    const uint8_t held = static_cast<uint8_t>(value & mask & 0x7E);
    if (text_to_scan_codes(out, text, sizeof out, held, false) != static_cast<int>(text.size()))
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

bool is_modifier_code(uint8_t code) {
    return code == 0x1D || code == 0x2A || code == 0x36 || code == 0x38;
}

// The hot key's scan code as the text typed on its levels; where no text reads back the same
// on those levels, as the byte itself ("%58H"). No scan code: no key strings at all.
std::string hotkey_content(uint8_t value, uint8_t mask, uint8_t code) {
    if (code == 0 || code >= 0x80 || is_modifier_code(code)) return {};
    const uint8_t bytes[1] = {code};
    const std::string text = bin2ascii(bytes, static_cast<uint8_t>(value & mask & 0x7E));
    if (hotkey_text_reads_back(text, value, mask, code)) return " \"" + escape_quotes(text) + "\"";
    return format(" %%%02XH", code);
}

void hotkeys(Header& h) {
    for (int i = 0; i < 2; ++i) {
        const uint8_t* k = hotkey.data() + 3 * i;
        const uint8_t value = k[0], mask = k[1], code = k[2];
        if ((value & ~mask) != 0 || (mask & image::kLevelBreak) != 0)
            h.lost(
                format("hot key %d level value %02Xh, mask %02Xh: the Key level and value bits "
                       "outside the mask come back cleared",
                       i, value, mask));
        if (code >= 0x80 || is_modifier_code(code))
            h.lost(format("hot key %d scan code %02Xh, which a hot key statement skips", i, code));
        h.line("HOTKEY" + std::string(1, static_cast<char>('0' + i)) + " " +
               hotkey_signs(value, mask) + ":" + hotkey_content(value, mask, code));
    }
}

// The percentage the compiler turns into volume byte `v`, or -1 when none up to 100 does.
int volume_percent(uint8_t v) {
    for (int p = 0; p <= 100; ++p)
        if (p * 255 / 100 == v) return p;
    return -1;
}

void sound(Header& h) {
    const auto& s = sound_parameter;
    // No whole percent gives the default click volume 55h; without a statement the compiler
    // keeps its default, which is that sound.
    if (s == image::kDefaultSound) {
        h.line("! SOUND 33,40,100,400 with click volume 55h: the compiler's default");
        return;
    }
    int percent[2] = {};
    for (int tone = 0; tone < 2; ++tone) {
        const uint8_t v = s[static_cast<size_t>(2 * tone)];
        percent[tone] = volume_percent(v);
        if (percent[tone] < 0) {
            percent[tone] = static_cast<int>(v / 2.55);
            h.lost(
                format("%s volume byte %02Xh lies between whole percents; it comes back as "
                       "%02Xh",
                       tone == 0 ? "key click" : "alarm", v, percent[tone] * 255 / 100));
        }
    }
    if (s[1] != 0 && s[3] != 0) {
        h.line(format("SOUND %d,%d,%d,%d", percent[0], s[1] * 20, percent[1], s[3] * 20));
    } else {
        // SOUND refuses a duration of 0; the statements of one tone take it.
        h.line(format("SNDK %d,%d", percent[0], s[1] * 20));
        h.line(format("SNDA %d,%d", percent[1], s[3] * 20));
    }
}

std::string com_format(uint8_t f) {
    std::string text = "COM:" + std::string(image::kSerialBaudTexts[f & image::kSerialBaudMask]) +
                       "," + image::kSerialParityLetters[(f & image::kSerialParityMask) >> 5] + ",";
    text += (f & image::kSerial8Bits) ? '8' : '7';
    // The handshake in the form the compiler reads after the data bits.
    text += (f & image::kSerialCts) ? ",H" : ",1";
    return text;
}

void interface_lines(Header& h) {
    const uint8_t type = interface[0];
    const uint8_t f = interface[1];
    if (type > image::kInterfaceRS232) {
        h.lost(format("interface type %d, which is none of AT, PC and COM", type));
        return;
    }
    if (f != 0 && !(f & image::kSerialSet))
        h.lost(format("serial data format %02Xh without bit 80h; it comes back with it", f));
    if (type == image::kInterfaceRS232) {
        if (f == 0) h.lost("the serial interface has no data format; it comes back as 9600,O,8");
        h.line("INTERFACE " + com_format(f != 0 ? f : 0xF2));
        return;
    }
    const std::string word = type == image::kInterfaceAT ? "AT" : "PC";
    if (f != 0) {
        // The format stays while the interface is changed back.
        h.line("! the keyboard's serial format, kept while it talks " + word);
        h.line("INTERFACE " + com_format(f));
    }
    h.line("INTERFACE " + word);
}

void mode_line(Header& h) {
    const uint16_t dm = default_device_mode;
    auto sign = [](bool on, const char* name) {
        return std::string(on ? " +" : " -") + name + ",";
    };
    std::string line = "MODE";
    line += sign(dm & image::kDevMsrAutoInput, "MSR");
    line += sign(dm & image::kDevBarcodeAutoInput, "BCR");
    line += sign(dm & image::kDevCardAutoInput, "FCR");
    line += sign(dm & image::kDevKeyLockAutoInput, "KL");
    const bool ba0 = dm & image::kDevHealthCardBA0, ba2 = dm & image::kDevHealthCardBA2;
    line += ba0 && ba2 ? " +BA2," : ba0 ? " +BA0," : " +BA1,";
    if (ba2 && !ba0) h.lost("device-mode bit 0100h without 0040h; it comes back cleared");
    line += sign(slow_output_speed & image::kSlowOutputMakeOnly, "MCO");
    // Commands and LCD commands switched off: said only when they are.
    if (dm & image::kDevNoCommands) line += " -EF,";
    if (dm & image::kDevNoLcdCommands) line += " -EC,";
    line += (dm & image::kDevNoExternalKeyboard) ? " -IEK" : " +IEK";
    if (dm & image::kDevNoFatFingerAlarm)
        h.lost("device-mode bit 8000h, which no statement sets; it comes back cleared");
    h.line(line + " ");
    h.line("");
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

void rate_line(Header& h) {
    const uint8_t t = default_repeat;
    const uint8_t slow = static_cast<uint8_t>(slow_output_speed & 0x7F);
    std::string line = "RATE ";
    if (std::find(kRateCodes.begin(), kRateCodes.end(), t & 0x1F) != kRateCodes.end()) {
        line += format("%3.0f", 240.0 / ((8 + (t & 7)) * (1 << ((t >> 3) & 3))));
    } else {
        // An empty rate leaves the compiler's own.
        h.lost(
            format("typematic rate %02Xh, which is none of 30, 20, 10 and 2 per second; the "
                   "compiler's default rate comes back",
                   t & 0x1F));
    }
    if (t & 0x80) h.lost(format("typematic byte %02Xh: bit 80h comes back cleared", t));
    line += format(",%d", (((t >> 5) & 3) + 1) * 250);
    if (std::find(kSpeedCodes.begin(), kSpeedCodes.end(), slow) == kSpeedCodes.end())
        h.lost(format("slow-output speed %02Xh, which is none of the speeds the RATE words give",
                      slow));
    h.line(line + speed_word(static_cast<uint8_t>(slow_output_speed)));
}

void port_line(Header& h) {
    const std::string_view init = c_string(barcode_params_string);
    const std::string_view ext = c_string(barcode_init_string);
    if (init.empty()) {
        if (!ext.empty()) h.lost("a bar-code init string without interface parameters");
        h.line(" ");
        return;
    }
    std::string params = port_parameters(init);
    if (params.empty()) {
        h.lost("the bar-code interface string, which is not of the form PORT writes");
        h.line(" ");
        return;
    }
    if (!params.ends_with(",NRTS")) params += ',';  // an empty handshake field
    const std::string line = "Port " + params + ",\"" + port_string(ext) + "\" ";
    if (stored_length(line) > kSourceLineChars) {
        h.lost("the bar-code init string, too long for one source line");
        h.line("Port " + params + ",\"\" ");
        return;
    }
    h.line(line);
}

void msr_line(Header& h) {
    const uint16_t dm = default_device_mode;
    std::string line = "MSR";
    if (!(dm & image::kDevMsrAutoInput)) line += " NA,";
    if (!(dm & image::kDevTrack1)) line += " N1,";
    if (!(dm & image::kDevTrack2)) line += " N2,";
    if (!(dm & image::kDevTrack3)) line += " N3,";
    if (dm & image::kDevSentinelsOff) line += " NSE,";
    if (dm & image::kDevMsrChecksum) line += " LRC,";
    if (dm & image::kDevMsr3Fix) line += " M3,";
    std::string text(c_string(msr_bad_read_string));
    // The string is taken between the quotes as written: a quote or a control character in
    // it, or a backslash before the closing quote, would change it.
    const bool unquotable =
        std::any_of(text.begin(), text.end(),
                    [](char ch) { return ch == '"' || static_cast<uint8_t>(ch) < 0x20; }) ||
        (text.size() - std::min(text.size(), text.find_last_not_of('\\') + 1)) % 2 != 0;
    if (unquotable || stored_length(line + " \"" + text + "\"") > kSourceLineChars) {
        h.lost("the magnetic-stripe bad-read string, which the MSR statement cannot hold");
        text.clear();
    }
    h.line(line + " \"" + text + "\"");
    h.line("");
}

// The key strings of a record for its line after `head`, or false when no line holds them.
// They come from the chooser the decompiler uses, so that an empty content is a line without
// items on every level (a text such as "{EMPTY}" would release and press the level's
// modifiers).
bool record_items(const std::string& head, const LevelRecord& record, int input_mode,
                  std::string& items) {
    const size_t used = stored_length(head);
    return key_strings_for(content_of(record), record.value, record.mask, record.attributes,
                           used < kSourceLineChars ? kSourceLineChars - used : 0, items,
                           input_mode == 1 ? KeyStringForm::kBytes : KeyStringForm::kText);
}

// The line of a record: a record without key strings ends at its colon.
std::string joined(const std::string& head, const std::string& items) {
    return items.empty() ? head.substr(0, head.size() - 1) : head + items;
}

std::string record_head(std::string_view position, const LevelRecord& record) {
    std::string signs;
    record_signs(record.mask, record.value, record.attributes, signs);
    return format("%3.*s", static_cast<int>(std::min<size_t>(position.size(), 16)),
                  position.data()) +
           signs + ": ";
}

// What the signs of a record cannot give back.
std::string sign_loss(const LevelRecord& r) {
    std::string what;
    auto add = [&](const std::string& s) { what += (what.empty() ? "" : "; ") + s; };
    if (r.value & ~r.mask)
        add(format("level value %02Xh has bits outside mask %02Xh, which come back cleared",
                   r.value, r.mask));
    if (r.attributes & 0x80) add("attribute 80h has no sign and comes back cleared");
    if ((r.attributes & image::kAttrCharacters) && !(r.attributes & image::kAttrNoRestore))
        add("ASCII content without attribute 10h; /C brings it back with it");
    return what;
}

// The level (mask << 8 | value) the compiler reads from a record's signs.
int level_read_back(const LevelRecord& r) {
    int mask = r.mask & 0x7F;
    int value = r.value & r.mask & 0x7F;
    const bool shown = ((r.value & image::kLevelBreak) ? r.mask : r.mask ^ image::kLevelBreak) &
                       image::kLevelBreak;
    if (!shown) {
        mask |= image::kLevelBreak;  // the key line's default: content on key press
    } else if (r.value & image::kLevelBreak) {
        mask |= image::kLevelBreak;  // -K
        value |= image::kLevelBreak;
    }
    constexpr uint8_t kStandard = image::kShortEntryAttributes;
    if ((r.attributes & kStandard) == kStandard && !(r.mask & image::kLevelBreak)) {
        mask &= ~image::kLevelBreak;  // /S
        value &= ~image::kLevelBreak;
    }
    return mask << 8 | value;
}

// The comment that stands for a record no line gives.
void not_listed(const std::string& head, const LevelRecord& r, const std::string& why,
                KtsListing& out) {
    const auto content = content_of(r);
    out.text += "! not listed: " + head + why + ":\n";
    for (size_t i = 0; i < content.size(); i += kBytesPerCommentLine) {
        std::string bytes = "!  ";
        for (size_t j = i; j < std::min(content.size(), i + kBytesPerCommentLine); ++j)
            bytes += format(" %%%02XH", content[j]);
        out.text += bytes + "\n";
    }
    ++out.inexact;
}

// The record's lines in the file: its source line, with a comment before it when its signs
// cannot give it back, or comments alone when no line holds its content or its signs would
// give the level of another record of the key.
void record_lines(std::string_view position, const LevelRecord& r, const Chain& chain,
                  int input_mode, KtsListing& out) {
    const std::string head = record_head(position, r);
    std::string items;
    std::string signs;
    if (!record_items(head, r, input_mode, items)) {
        not_listed(head, r,
                   "a content of " + std::to_string(content_of(r).size()) +
                       " bytes, more than one source line holds",
                   out);
        return;
    }
    if (!record_signs(r.mask, r.value, r.attributes, signs)) {
        const int level = level_read_back(r);
        for (const LevelRecord* other = chain.get(); other; other = other->next.get()) {
            if (other != &r && level_read_back(*other) == level) {
                not_listed(head, r, sign_loss(r) + "; its signs give the level of another record",
                           out);
                return;
            }
        }
        out.text += "! not listed exactly: " + std::string(position) + ": " + sign_loss(r) + "\n";
        ++out.inexact;
    }
    out.text += joined(head, items) + "\n";
}

}  // namespace

std::string get_key_mask(const LevelRecord& record) {
    std::string signs;
    record_signs(record.mask, record.value, record.attributes, signs);
    return signs;
}

std::string hotkey_signs(uint8_t value, uint8_t mask) {
    std::string signs = level_signs(mask, value);
    if (mask & image::kLevelBreak) signs += (value & image::kLevelBreak) ? "+K" : "-K";
    return signs;
}

std::string record_line(std::string_view position, const LevelRecord& record, int input_mode) {
    const std::string head = record_head(position, record);
    std::string items;
    if (record_items(head, record, input_mode, items))
        return joined(head, items);  // fits the line reader, blanks aside
    // Too long for a source line: the text the key dialog shows.
    const std::span<const uint8_t> content = content_of(record);
    const std::string text = (record.attributes & image::kAttrCharacters)
                                 ? bin_to_ascii_string(content)
                                 : bin2ascii(content, record.value);
    std::string line = head + "\"" + escape_quotes(text) + "\"";
    if (line.size() > kListingLineMax) line.resize(kListingLineMax);
    return line;
}

namespace {

Header header(std::string_view name) {
    Header h;
    h.line("! " + std::string(name));
    h.line("!\n! Keyboard setup:\n!");
    // The lock mode goes with the language, so that a lock other than the language's usual
    // one reads back.
    h.line("LANGUAGE " + std::string(language_name(language)) + (shift_lock ? ",S" : ",C"));
    const int model = matrix_size & 0xFF;
    if (model == kLastModel)
        h.lost("model 9 (Larch), which has no TYPE of its own; it comes back as model 7");
    if (model > kLastModel) h.lost(format("model %d; it comes back as model 1", model));
    h.line("TYPE " + std::string(kTypeWords[model <= kLastModel ? model : 1]));
    interface_lines(h);
    sound(h);
    hotkeys(h);
    mode_line(h);
    rate_line(h);
    port_line(h);
    msr_line(h);
    if (ascii_conversion_string[0] != 0)
        h.lost(
            "the ASCII convert table, which a source cannot state (Edit, "
            "ASCII-Convert-Table, Alt+S saves it as a text file)");
    h.line("!\n! Key assignment:\n!");
    return h;
}

}  // namespace

std::string setup_header(std::string_view name, int& lines) {
    Header h = header(name);
    lines = static_cast<int>(std::count(h.text.begin(), h.text.end(), '\n'));
    return std::move(h.text);
}

KtsListing kts_listing(std::string_view name, int input_mode) {
    Header h = header(name);
    KtsListing out{std::move(h.text), h.inexact};
    const int model = matrix_size & 0xFF;
    const int type = keypos::type_of_model(model <= kLastModel ? model : 1);
    std::vector<int> elsewhere;  // keys this type has no position name for
    for (int key = 0; key < image::kKeyCount; ++key) {
        const Chain& chain = key_assignments[static_cast<size_t>(key)];
        if (!chain) continue;
        const keypos::Name position = keypos::name_of(type, key);
        if (position[0] == '\0') {
            elsewhere.push_back(key);
            continue;
        }
        for (const LevelRecord* r = chain.get(); r; r = r->next.get())
            record_lines(position.data(), *r, chain, input_mode, out);
    }
    if (elsewhere.empty()) return out;
    out.text += "!\n! Keys that this keyboard type has no position for, named as on a " +
                std::string(kEveryPositionWord) + ":\nTYPE " + std::string(kEveryPositionWord) +
                "\n";
    for (int key : elsewhere) {
        const keypos::Name position = keypos::name_of(kEveryPositionType, key);
        const Chain& chain = key_assignments[static_cast<size_t>(key)];
        for (const LevelRecord* r = chain.get(); r; r = r->next.get())
            record_lines(position.data(), *r, chain, input_mode, out);
    }
    out.text += "TYPE " + std::string(kTypeWords[model <= kLastModel ? model : 1]) + "\n";
    return out;
}

std::string inexact_note(int inexact) {
    if (inexact == 0) return {};
    return std::to_string(inexact) +
           (inexact == 1 ? " record or setting" : " records or settings") +
           " could not be listed exactly (see the ! comments)";
}

}  // namespace keytext
