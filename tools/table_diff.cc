// Compares two table snapshots: each setting as a short text, each level record by its level,
// attributes and content text.
#include "tools/table_diff.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>

#include "core/key_position.h"
#include "core/models.h"
#include "core/settings.h"
#include "keytext/content_to_text.h"
#include "keytext/layout.h"
#include "keytext/record_source.h"
#include "keytext/text_to_content.h"
#include "keytext/vocabulary.h"

using namespace core;

using namespace keytext;

namespace tools {
namespace {

using table::Record;
using table::Snapshot;

// The type key_name tries last, once neither table's own model has given a name for the position.
constexpr int kEveryPositionType = 1;

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Output is cut at 1023 characters, so only short pieces go through here; texts of open length,
// such as strings and key contents, are joined with + instead.
std::string format(const char* fmt, ...) {
    char buf[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    return buf;
}

// A byte string in quotes, the quote and the bytes that are no printable characters as \xNN.
std::string escaped(const std::string& s) {
    std::string out = "\"";
    for (char ch : s) {
        // Without the cast, bytes from 80h up would be negative where char is signed, pass the
        // test below 20h and be written as escapes. As it is they go out unchanged, while 0Dh
        // becomes \x0D.
        const auto b = static_cast<uint8_t>(ch);
        if (b < 0x20 || b == 0x7F || b == '"') {
            out += format("\\x%02X", b);
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

std::string language_text(const Snapshot& s) {
    std::string name(keytext::language_name(s.language));
    // A language without a name is shown by its number, so two unnamed languages still compare as
    // different.
    if (name.empty()) name = format("%d", s.language);
    return name + (s.shift_lock ? " shift lock" : " caps lock");
}

// The model by the name every program gives it, in capitals as the source language writes
// its types.
std::string type_text(const Snapshot& s) {
    // Guards the index into kModels; key_name likewise skips a negative model.
    if (s.model < 0 || s.model >= kModelCount) return "not stated";
    std::string name(kModels[static_cast<size_t>(s.model)].name);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::string interface_text(const Snapshot& s) {
    static constexpr std::array<const char*, 3> kWords = {"AT", "PC", "COM"};
    // Values beyond the three words are printed as numbers, which keeps the array index in range.
    std::string text = s.interface < 3 ? kWords[s.interface] : format("%d", s.interface);
    const uint8_t f = s.serial_format;
    if (f != 0) {
        // The baud bits index their word list unshifted, the parity bits after a shift by 5. The
        // temporary string lives until format returns, so its c_str() stays valid for the call.
        text += format(", serial format %s,%c,%c%s",
                       std::string(keytext::kw::kComBaudWords[f & image::kSerialBaudMask]).c_str(),
                       keytext::kw::kComParityLetters[(f & image::kSerialParityMask) >> 5],
                       f & image::kSerial8Bits ? '8' : '7', f & image::kSerialCts ? ",H" : "");
    }
    return text;
}

std::string tone_text(uint8_t volume, uint8_t duration) {
    // The +127 rounds the percentage to the nearest whole. Volumes 127 and 128 both give 50 %, and
    // the hex value (7Fh, 80h) keeps them apart, since compare sees only the text. The duration
    // counts in steps of 20 ms: 5 gives 100 ms.
    return format("%d %% (%02Xh), %d ms", (volume * 100 + 127) / 255, volume, duration * 20);
}

std::string level_text(uint8_t mask, uint8_t value) {
    std::string out = level_signs(mask, value);
    // The break bit outside the mask gives +K, or +K(release) if the value carries it all the
    // same; inside the mask it gives -K when set and nothing when clear. Levels that differ only
    // in this bit are separate records and need distinct texts.
    if (!(mask & image::kLevelBreak)) {
        out += value & image::kLevelBreak ? "+K(release)" : "+K";
    } else if (value & image::kLevelBreak) {
        out += "-K";
    }
    return out;
}

// The attribute signs of `a`; X stands for the bit no sign names.
std::string attribute_text(uint8_t a) {
    std::string out;
    for (int bit = 0; bit < 8; ++bit) {
        // The shift binds tighter than the &, so this tests one bit at a time, lowest first.
        if (!(a & 1 << bit)) continue;
        const char letter = kw::attribute_letter(static_cast<uint8_t>(1u << bit));
        out += '/';
        out += letter != 0 ? letter : 'X';
    }
    return out.empty() ? "none" : out;
}

// The content as the text the key line would hold, in the table's language.
std::string content_text(const Snapshot& s, const Record& r) {
    // These are shared variables, not locals, and they keep their values after the return. They
    // are set before every conversion because differences alternates between tables a and b. A
    // language number out of range falls back to 0.
    language = s.language < keytext::kLanguageCount ? s.language : 0;
    shift_lock = s.shift_lock;
    if (r.content.empty()) return "\"\"";
    if (r.attributes & image::kAttrCharacters)
        return keytext::quote_text(bin_to_ascii_string(r.content));
    // Only value bits that the mask covers are passed on, with bits 0 and 7 dropped.
    return keytext::quote_text(bin2ascii(r.content, r.value & r.mask & 0x7E));
}

std::string hotkey_text(const Snapshot& s, int n) {
    // Each hotkey takes three bytes in the order value, mask, code, so hotkey 1 starts at offset
    // 3.
    const uint8_t* h = s.hotkeys.data() + 3 * n;
    language = s.language < keytext::kLanguageCount ? s.language : 0;
    shift_lock = s.shift_lock;
    const uint8_t code[1] = {h[2]};
    // Forcing the break bit into the mask keeps level_text from adding +K; a release still shows
    // as -K.
    return level_text(h[1] | image::kLevelBreak, h[0]) + " " +
           keytext::quote_text(bin2ascii(code, 0));
}

// Builds one word per switch, separated by single spaces. The words must contain no space
// themselves, because differences splits the text at spaces to pair them.
std::string mode_text(uint16_t mode, uint8_t slow) {
    std::string out;
    const uint8_t low = mode & 0xFF, high = mode >> 8;
    for (const keytext::kw::ModSwitch& sw : keytext::kw::kModSwitches) {
        if (sw.health_format >= 0) continue;
        const uint8_t byte = sw.byte == keytext::kw::ModeByte::kLow    ? low
                             : sw.byte == keytext::kw::ModeByte::kHigh ? high
                                                                       : slow;
        // A switch with on_with_plus shows + when its bit is set; one without it shows + when the
        // bit is clear.
        out += ((byte & sw.bit) != 0) == sw.on_with_plus ? " +" : " -";
        out += sw.name;
    }
    // Bit 0 of the high byte takes precedence over bit 6 of the low byte; with both clear it is
    // BA1. One BA word is always added, so the substr(1) that drops the leading space has
    // something to cut.
    out += (high & 0x01) ? " BA2" : (low & 0x40) ? " BA0" : " BA1";
    if (high & 0x80) out += " no-fat-finger-alarm";
    return out.substr(1);
}

std::string rate_text(uint8_t t) {
    // kRateCodes and kRates run in parallel: the position of the code found is the index of its
    // text.
    const auto rate = std::find(keytext::kw::kRateCodes.begin(), keytext::kw::kRateCodes.end(),
                                t & image::kRateMask);
    const std::string r =
        rate != keytext::kw::kRateCodes.end()
            ? std::string(keytext::kw::kRates[rate - keytext::kw::kRateCodes.begin()])
            : format("code %02Xh", t & image::kRateMask);
    // A delay field of 0 means 250 ms, 1 means 500 ms. The whole byte follows in hex, so a bit
    // outside both fields still shows as a difference.
    return format("%s/s, %d ms (%02Xh)", r.c_str(),
                  (((t & image::kTypematicDelayMask) >> 5) + 1) * 250, t);
}

std::string speed_text(uint8_t slow) {
    // The make-only bit is removed first, so a change in that bit alone is not reported as a
    // change of speed.
    const uint8_t code = slow & ~image::kSlowOutputMakeOnly;
    const auto it =
        std::find(keytext::kw::kSpeedCodes.begin(), keytext::kw::kSpeedCodes.end(), code);
    return it != keytext::kw::kSpeedCodes.end()
               ? std::string(keytext::kw::kSpeedWords[it - keytext::kw::kSpeedCodes.begin()])
               : format("%02Xh", code);
}

void compare(std::vector<Difference>& out, const char* what, const std::string& a,
             const std::string& b) {
    // Equality is decided on the texts, so a helper has to give different texts for values that
    // should count as different. The -1 marks a difference that belongs to no key.
    if (a != b) out.push_back({-1, std::string(what) + ": " + a + " -> " + b});
}

std::string key_name(const Snapshot& a, const Snapshot& b, int key) {
    for (int type : {a.model, b.model, kEveryPositionType}) {
        if (type < 0) continue;
        const keypos::Name n = keypos::name_of(type, key);
        // The name is copied into the returned string before the local n goes away.
        if (n[0] != '\0') return n.data();
    }
    return format("key %d", key);
}

}  // namespace

std::vector<Difference> differences(const Snapshot& a, const Snapshot& b) {
    std::vector<Difference> out;
    compare(out, "LANGUAGE", language_text(a), language_text(b));
    compare(out, "TYPE", type_text(a), type_text(b));
    compare(out, "INTERFACE", interface_text(a), interface_text(b));
    compare(out, "SOUND click", tone_text(a.sound[0], a.sound[1]),
            tone_text(b.sound[0], b.sound[1]));
    compare(out, "SOUND alarm", tone_text(a.sound[2], a.sound[3]),
            tone_text(b.sound[2], b.sound[3]));
    compare(out, "HOTKEY0", hotkey_text(a, 0), hotkey_text(b, 0));
    compare(out, "HOTKEY1", hotkey_text(a, 1), hotkey_text(b, 1));
    const std::string mode_a = mode_text(a.device_mode, a.slow_output);
    const std::string mode_b = mode_text(b.device_mode, b.slow_output);
    if (mode_a != mode_b) {
        // Only the switches that differ.
        std::string from, to;
        // Words are paired by position. That works because both texts list the same switches in
        // the same order, then one BA word; only the closing alarm word can be present in one and
        // absent in the other.
        size_t i = 0, j = 0;
        while (i < mode_a.size() && j < mode_b.size()) {
            // At the last word find returns npos, which min turns into the text's length; the
            // index then moves past the end and stops the loop.
            const size_t ei = std::min(mode_a.find(' ', i), mode_a.size());
            const size_t ej = std::min(mode_b.find(' ', j), mode_b.size());
            const std::string wa = mode_a.substr(i, ei - i), wb = mode_b.substr(j, ej - j);
            if (wa != wb) {
                from += (from.empty() ? "" : ",") + wa;
                to += (to.empty() ? "" : ",") + wb;
            }
            i = ei + 1;
            j = ej + 1;
        }
        // Picks up a closing alarm word that only one table has. If it is the sole change and b
        // has it, the line reads "MODE: - -> no-fat-finger-alarm".
        if (i < mode_a.size()) from += (from.empty() ? "" : ",") + mode_a.substr(i);
        if (j < mode_b.size()) to += (to.empty() ? "" : ",") + mode_b.substr(j);
        out.push_back(
            {-1, "MODE: " + (from.empty() ? "-" : from) + " -> " + (to.empty() ? "-" : to)});
    }
    compare(out, "RATE", rate_text(a.typematic), rate_text(b.typematic));
    compare(out, "RATE speed", speed_text(a.slow_output), speed_text(b.slow_output));
    compare(out, "PORT", escaped(a.int_init), escaped(b.int_init));
    compare(out, "PORT init string", escaped(a.ext_init), escaped(b.ext_init));
    compare(out, "MSR bad-read string", escaped(a.bad_read), escaped(b.bad_read));
    compare(out, "ASCII convert table", escaped(a.ascii_conversion), escaped(b.ascii_conversion));

    for (int k = 0; k < image::kKeyCount; ++k) {
        const std::string name = key_name(a, b, k);
        // Levels in chain order (mask, then value, descending), from both tables.
        std::map<uint16_t, std::pair<const Record*, const Record*>, std::greater<>> levels;
        // Mask 03h with value 01h gives the key 0301h, so the mask decides the order before the
        // value. A new entry starts with two null pointers, and a side without that level stays
        // null. If a table holds a level twice, its later record is the one compared.
        for (const Record& r : a.keys[k]) levels[r.mask << 8 | r.value].first = &r;
        for (const Record& r : b.keys[k]) levels[r.mask << 8 | r.value].second = &r;
        for (const auto& [level, pair] : levels) {
            const auto [ra, rb] = pair;
            // At least one pointer is set, since entries arise only when a record is stored; mask
            // and value are equal on both sides.
            const Record& any = ra ? *ra : *rb;
            const std::string head = name + level_text(any.mask, any.value) + ": ";
            if (!ra || !rb) {
                const Record& r = ra ? *ra : *rb;
                // The content is converted with the snapshot the record came from, as its language
                // and shift lock affect the text.
                std::string line =
                    head + (ra ? "removed " : "added ") + content_text(ra ? a : b, r);
                if (r.attributes != 0) line += " " + attribute_text(r.attributes);
                out.push_back({k, line});
            } else {
                // Attributes and content are checked separately, so one level can yield two lines.
                if (ra->attributes != rb->attributes)
                    out.push_back({k, head + attribute_text(ra->attributes) + " -> " +
                                          attribute_text(rb->attributes)});
                // Comparing bytes alone would miss equal contents that read differently under
                // another language, shift lock or character attribute; comparing texts alone would
                // miss different bytes that read alike.
                if (ra->content != rb->content || content_text(a, *ra) != content_text(b, *rb))
                    out.push_back({k, head + content_text(a, *ra) + " -> " + content_text(b, *rb)});
            }
        }
    }
    return out;
}

std::vector<std::string> table_differences(const Snapshot& a, const Snapshot& b) {
    std::vector<std::string> lines;
    // Moving the texts out is fine because the list is a temporary that lives until the loop ends;
    // the key numbers are dropped.
    for (Difference& d : differences(a, b)) lines.push_back(std::move(d.text));
    return lines;
}

}  // namespace tools
