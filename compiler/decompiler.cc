// Writes a source from what the reader makes of an image: the settings as statements in the
// order the editor's listing uses, then one key line per level record. Whatever the language
// cannot state is collected and reported; otherwise the source is compiled in memory and
// handed out only when it gives back the image (or its table).
#include "compiler/decompiler.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "compiler/compile_text.h"
#include "compiler/line_reader.h"
#include "core/key_position.h"
#include "core/settings.h"
#include "core/table_snapshot.h"
#include "keytext/content_to_text.h"
#include "keytext/layout.h"
#include "keytext/record_source.h"
#include "keytext/text_to_content.h"
#include "keytext/vocabulary.h"

using namespace core;

using namespace keytext;

namespace ktbc {

namespace kw = keytext::kw;

namespace {

using keytext::key_strings_for;
using keytext::level_signs;
using keytext::quote_text;
using keytext::stored_length;

using table::Record;
using table::Snapshot;

constexpr int kEveryPositionType = 1;  // BIRCH names all 128 matrix keys
// Characters of a line that the line reader holds.
constexpr size_t kLineLimit = kMaxLineChars;

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    // Results are cut at 511 characters. Texts that can grow long, such as key strings and init
    // strings, are therefore joined with + and not passed through here.
    char buf[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    return buf;
}

// The hot-key trials and the final check share this converter, so both turn key texts into bytes
// in the same way.
const Converter kConverter = {text_to_scan_codes, ascii_string_to_bin};

// An empty result means that this keyboard type has no position for the key; keys() relies on
// that.
std::string name_of(int type, int key) {
    return keypos::name_of(type, key).data();
}

// Each statement method appends either lines to `source` or a reason to `problems`, and a problem
// does not stop the methods after it, so one run reports everything that cannot be stated.
// language() must run before hotkey(), which compiles its trials under `language_line`. The
// snapshot is held by reference and must outlive the writer.
struct Writer {
    const Snapshot& s;
    std::string language_line;  // the LANGUAGE statement, which hot-key texts depend on
    std::string source;
    std::vector<std::string> problems;

    void line(const std::string& text) { source += text + "\n"; }
    void problem(const std::string& text) { problems.push_back(text); }

    void type() {
        // The range check guards the index into kTypeWords; a negative model means that the image
        // states none.
        if (s.model < 0 || s.model >= static_cast<int>(kw::kTypeWords.size())) {
            problem(
                "the image states no keyboard type (no model in block 1); a source always "
                "states one");
            return;
        }
        line(format("TYPE %s", std::string(kw::kTypeWords[s.model]).c_str()));
    }

    void language() {
        if (s.language >= keytext::kLanguageCount) {
            problem(format("keyboard language %d is none of US ... SP", s.language));
            return;
        }
        std::string text = "LANGUAGE " + std::string(keytext::language_name(s.language));
        // The lock mode is written only where it differs from the language's default, so a
        // LANGUAGE line without a suffix stands for that default.
        if (s.shift_lock != keytext::default_shiftlock(s.language))
            text += s.shift_lock ? ",S" : ",C";
        // Kept without its line end, because compile_hotkey() adds one. It stays empty when the
        // language cannot be stated, but then the image is refused anyway.
        language_line = text;
        line(text);
    }

    std::string com_format() const {
        // The low bits pick the rate word, the parity field shifted down by 5 picks the letter,
        // and single bits give the data bits and the ,H suffix.
        const uint8_t f = s.serial_format;
        std::string text = format(
            "COM:%s,%c,%c", std::string(kw::kComBaudWords[f & image::kSerialBaudMask]).c_str(),
            kw::kComParityLetters[(f & image::kSerialParityMask) >> 5],
            f & image::kSerial8Bits ? '8' : '7');
        if (f & image::kSerialCts) text += ",H";
        return text;
    }

    void interface() {
        const uint8_t f = s.serial_format;
        if (s.interface > image::kInterfaceRS232) {
            problem(format("interface type %d is none of AT, PC (XT) and COM", s.interface));
            return;
        }
        // Zero means that no format is stored and is accepted here. Any other value needs the set
        // bit, since a format compiled from a source carries it and the bytes would differ
        // otherwise.
        if (f != 0 && !(f & image::kSerialSet)) {
            problem(
                format("serial data format %02Xh lacks bit 80h, which every format the "
                       "source states has",
                       f));
            return;
        }
        if (s.interface == image::kInterfaceRS232) {
            // With the serial interface selected, the format is part of the statement itself, so
            // zero cannot be written.
            if (f == 0) {
                problem("the serial interface has no data format");
                return;
            }
            line("INTERFACE " + com_format());
            return;
        }
        const char* word = s.interface == image::kInterfaceAT ? "AT" : "PC";
        // Two INTERFACE statements in this order: the COM one stores the format, then the AT or PC
        // one selects the interface in use. The other way round the image would end up on the
        // serial interface.
        if (f != 0) {
            line("! the keyboard's serial format, kept while it talks " + std::string(word));
            line("INTERFACE " + com_format());
        }
        line(std::string("INTERFACE ") + word);
    }

    // A percentage whose volume byte is `v`; above 100 where none up to 100 gives it.
    static int volume_percent(uint8_t v) {
        // Only the low byte of p * 255 / 100 counts, so percentages above 100 wrap around and
        // reach bytes that the lower ones skip. For 55h (85), 33 gives 84 and 34 gives 86, but 134
        // gives 341, and 341 - 256 = 85. Counting up from 0 finds the smallest percentage.
        for (int p = 0; p < 100 * 256; ++p)
            if (static_cast<uint8_t>(p * 255 / 100) == v) return p;
        return -1;
    }

    void sound() {
        const auto& b = s.sound;
        // No percentage up to 100 gives the default click volume 55h: say so instead.
        if (b == kw::kDefaultSound) {
            line("! SOUND: ktbc's default (click 55h = 33 %, 40 ms; alarm 100 %, 400 ms)");
            return;
        }
        // Bytes 0 and 2 are the click and alarm volumes, bytes 1 and 3 their durations in steps of
        // 20 ms: 2 is written as 40.
        const int click = volume_percent(b[0]);
        const int alarm = volume_percent(b[2]);
        if (click < 0 || alarm < 0) {
            problem("a sound volume byte that no percentage gives");
            return;
        }
        if (click > 100 || alarm > 100)
            line(
                format("! volume bytes %02Xh and %02Xh: percentages above 100 give those that "
                       "none up to 100 does",
                       b[0], b[2]));
        // SOUND is used only when both durations are nonzero. If either is zero, click and alarm
        // get a statement each.
        if (b[1] != 0 && b[3] != 0) {
            line(format("SOUND %d,%d,%d,%d", click, b[1] * 20, alarm, b[3] * 20));
        } else {
            line(format("SNDK %d,%d", click, b[1] * 20));
            line(format("SNDA %d,%d", alarm, b[3] * 20));
        }
    }

    // What the hot-key statement makes of these signs and items.
    std::array<uint8_t, 3> compile_hotkey(int n, const std::string& statement) const {
        // The LANGUAGE line comes first, since the key that a character stands for depends on the
        // layout. Of the small image this gives, only the three bytes of hot key n are of
        // interest.
        const CompiledText c = compile_text(language_line + "\n" + statement + "\n", kConverter);
        std::array<uint8_t, 3> out{};
        // FF FF FF stands for a failed trial. It cannot match what hotkey() wants, because
        // hotkey() tries only masks without the break bit, and a mask of FFh has it.
        if (c.errors != 0 || c.image.size() < image::kHeaderSize) return {0xFF, 0xFF, 0xFF};
        std::copy_n(c.image.begin() + image::kHotkeys + 3 * n, 3, out.begin());
        return out;
    }

    // Finds a spelling by trial: each candidate line is compiled, and the first that gives back
    // the same three bytes is written.
    void hotkey(int n) {
        const uint8_t value = s.hotkeys[3 * n];
        const uint8_t mask = s.hotkeys[3 * n + 1];
        const uint8_t code = s.hotkeys[3 * n + 2];
        const std::array<uint8_t, 3> want = {value, mask, code};
        const std::string head = format("HOTKEY%d %s: ", n, level_signs(mask, value).c_str());
        // Signs cannot express a value bit outside the mask or the break level, so such a hot key
        // goes straight to the problem report.
        if (!(value & ~mask) && !(mask & image::kLevelBreak)) {
            const uint8_t one[1] = {code};
            // No scan code: a hot key line without key strings.
            const std::string first = code == 0 ? std::string() : quote_text(vbin2ascii(one, 0));
            // The quoted key text is tried first because it reads best. The raw form, for example
            // %1EH for scan code 1Eh, serves codes whose text compiles to something else.
            for (const std::string& items : {first, format("%%%02XH", code)}) {
                // Without items the space after the colon is dropped, which leaves a line such as
                // "HOTKEY0 -C:".
                const std::string text =
                    items.empty() ? head.substr(0, head.size() - 1) : head + items;
                if (compile_hotkey(n, text) == want) {
                    line(text);
                    return;
                }
            }
        }
        problem(
            format("hot key %d (level value %02Xh, mask %02Xh, scan code %02Xh) cannot be "
                   "stated",
                   n, value, mask, code));
    }

    void mode() {
        const uint8_t low = s.device_mode & 0xFF;
        const uint8_t high = s.device_mode >> 8;
        // Bit 80h of the high byte is bit 8000h of the device mode word.
        if (high & 0x80) {
            problem("device mode bit 8000h (no fat-finger alarm) cannot be stated");
            return;
        }
        std::string items;
        // The first item follows MODE after a space and the later ones after a comma, each with
        // its sign in front.
        auto add = [&](bool plus, const char* name) {
            items += items.empty() ? " " : ",";
            items += plus ? '+' : '-';
            items += name;
        };
        const bool ba0 = low & 0x40;
        const bool ba2 = high & 0x01;
        // One BA item is written in every case. The high byte's bit 01h decides first; bit 40h of
        // the low byte separates BA0 from BA1 only when that bit is clear.
        add(true, ba2 ? "BA2" : ba0 ? "BA0" : "BA1");
        for (const kw::ModSwitch& sw : kw::kModSwitches) {
            if (sw.health_format >= 0) continue;
            // The test is false only for BA2 with bit 40h clear (0 against 1). In that one case
            // KVK has to be written out to give the bit its value.
            if (sw.name == "KVK" && ba0 == (ba2 || ba0)) continue;  // BAn already set it
            // Each switch names the byte that holds its bit: one half of the device mode or the
            // slow-output byte.
            const uint8_t byte = sw.byte == kw::ModeByte::kLow    ? low
                                 : sw.byte == kw::ModeByte::kHigh ? high
                                                                  : s.slow_output;
            const bool on = (byte & sw.bit) != 0;
            // For some switches the minus sign sets the bit. Comparing the bit with `on_with_plus`
            // gives the sign that brings back the stored state.
            add(on == sw.on_with_plus, std::string(sw.name).c_str());
        }
        line("MODE" + items);
    }

    void rate() {
        // One byte holds the rate code in its low bits and the delay index from bit 5 up. Bit 80h
        // has no statement and is refused together with unlisted rates: 2Dh, for example, has
        // delay index 1 but rate code 0Dh.
        const uint8_t t = s.typematic;
        const auto rate =
            std::find(kw::kRateCodes.begin(), kw::kRateCodes.end(), t & image::kRateMask);
        // The make-only flag shares this byte with the speed and is masked out, or a set flag
        // would make each listed speed look unknown.
        const auto speed = std::find(kw::kSpeedCodes.begin(), kw::kSpeedCodes.end(),
                                     s.slow_output & ~image::kSlowOutputMakeOnly);
        if (rate == kw::kRateCodes.end() || (t & 0x80)) {
            problem(
                format("typematic byte %02Xh: only the rates 30, 20, 10 and 2 can be "
                       "stated",
                       t));
            return;
        }
        if (speed == kw::kSpeedCodes.end()) {
            problem(
                format("slow-output speed %02Xh is none of the speeds DEFAULT, FAST, "
                       "MEDIUM, SLOW and VERY SLOW",
                       s.slow_output));
            return;
        }
        // The code tables and word tables run in parallel, so the place of a found code is also
        // the index of its word.
        line(format("RATE %s,%s,%s", std::string(kw::kRates[rate - kw::kRateCodes.begin()]).c_str(),
                    std::string(kw::kDelays[(t & image::kTypematicDelayMask) >> 5]).c_str(),
                    std::string(kw::kSpeedWords[speed - kw::kSpeedCodes.begin()]).c_str()));
    }

    // The device's init string with escapes for what a quoted string cannot hold as it is.
    static std::string init_string(const std::string& text) {
        std::string out;
        for (char ch : text) {
            // Unsigned, so that bytes from 80h up compare as large values and not as negative
            // ones.
            const auto b = static_cast<uint8_t>(ch);
            if (b == '\\') {
                // Doubled, so that a backslash in the data does not start an escape when the line
                // is compiled.
                out += "\\\\";
            } else if (b < 0x20 || b >= 0x7F || b == '"' || b == '^') {
                // Two hex digits in every case: a tab becomes \x09 and a double quote \x22.
                out += format("\\x%02X", b);
            } else {
                out += ch;
            }
        }
        return out;
    }

    void port() {
        // The init string is the optional second operand of PORT, so it cannot be stated when
        // there are no parameters to put before it.
        if (s.int_init.empty()) {
            if (!s.ext_init.empty())
                problem("a bar-code init string without interface parameters cannot be stated");
            return;
        }
        const std::string params = keytext::port_parameters(s.int_init);
        if (params.empty()) {
            problem(
                "the bar-code interface string is not of the form PORT writes (01h, rate, "
                "parity, data bits, stop bits, 04h, 11h or 13h)");
            return;
        }
        std::string text = "PORT " + params;
        // The limit below applies to the finished line: escaping turns one byte into up to four
        // characters, so a short init string can still give a long line.
        if (!s.ext_init.empty()) text += ",\"" + init_string(s.ext_init) + "\"";
        if (stored_length(text) > kLineLimit) {
            problem("the bar-code init string is too long for one source line");
            return;
        }
        line(text);
    }

    void msr() {
        if (s.bad_read.empty()) return;
        // This string goes between the quotes without escapes, unlike the PORT init string, so a
        // character that would need one is refused.
        for (char ch : s.bad_read) {
            if (ch == '"' || static_cast<uint8_t>(ch) < 0x20) {
                problem(
                    "the magnetic-stripe bad-read string holds a double quote or a control "
                    "character, which the MSR statement cannot take");
                return;
            }
        }
        // Counts the backslashes at the end: "ab\" has size 3 and its last other character at 1,
        // which gives 1. A string of backslashes alone also works, since npos + 1 wraps to 0 and
        // leaves the full size. An even count pairs up and leaves the closing quote alone.
        const size_t backslashes = s.bad_read.size() - s.bad_read.find_last_not_of('\\') - 1;
        if (backslashes % 2 != 0) {
            problem(
                "the magnetic-stripe bad-read string ends in a backslash, which would take "
                "its closing quote");
            return;
        }
        const uint8_t low = s.device_mode & 0xFF;
        const uint8_t high = s.device_mode >> 8;
        std::string options;
        // The four low bits are written as N options when clear, while the three high bits below
        // are written as options when set.
        if (!(low & 0x08)) options += "NA,";
        if (!(low & 0x01)) options += "N1,";
        if (!(low & 0x02)) options += "N2,";
        if (!(low & 0x04)) options += "N3,";
        if (high & 0x08) options += "NSE,";
        if (high & 0x10) options += "LRC,";
        if (high & 0x20) options += "M3,";
        const std::string text = "MSR " + options + "\"" + s.bad_read + "\"";
        if (stored_length(text) > kLineLimit) {
            problem("the magnetic-stripe bad-read string is too long for one source line");
            return;
        }
        line(text);
    }

    // Writes one record as name, level signs and key strings on a single line; a record that does
    // not fit on one is reported, not split.
    void key_line(const Record& r, const std::string& name) {
        std::string signs;
        if (!keytext::record_signs(r.mask, r.value, r.attributes, signs)) {
            problem(
                format("key %s: level mask %02Xh, value %02Xh, attributes %02Xh cannot be "
                       "stated with signs",
                       name.c_str(), r.mask, r.value, r.attributes));
            return;
        }
        const std::string head = name + signs + ":";
        const size_t used = stored_length(head);
        std::string items;
        // The key strings get what the name and signs leave of the line. The comparison keeps the
        // unsigned subtraction from wrapping to a huge limit when the head alone fills it.
        if (!key_strings_for(r.content, r.value, r.mask, r.attributes,
                             used < kLineLimit ? kLineLimit - used : 0, items)) {
            problem(format("key %s: a content of %zu bytes that one source line cannot hold",
                           name.c_str(), r.content.size()));
            return;
        }
        line(items.empty() ? head : head + " " + items);
    }

    void keys() {
        line("!");
        line("! Key assignment:");
        line("!");
        std::vector<int> elsewhere;
        // Without a model the image is already refused by type(). The BIRCH names still let the
        // key lines be tried, so their problems are reported as well.
        const int type = s.model >= 0 ? s.model : kEveryPositionType;
        for (int k = 0; k < image::kKeyCount; ++k) {
            if (s.keys[k].empty()) continue;
            const std::string name = name_of(type, k);
            if (name.empty()) {
                // Put aside until the loop ends, because naming these keys needs a change of TYPE
                // and the other lines must stay under the image's own type.
                elsewhere.push_back(k);
                continue;
            }
            for (const Record& r : s.keys[k]) key_line(r, name);
        }
        if (elsewhere.empty()) return;
        line("!");
        line("! Keys that this keyboard type has no position for, named as on a BIRCH:");
        line("TYPE BIRCH");
        for (int k : elsewhere)
            for (const Record& r : s.keys[k]) key_line(r, name_of(kEveryPositionType, k));
        // States the image's own type again. Without it BIRCH would be the last TYPE, and the
        // compiled image would carry the wrong model.
        type_line();
    }

    void type_line() { type(); }
};

std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// Where an image offset lies, for the report of a difference.
std::string region(int at, int model) {
    // The tests go up through the header, so each needs only the upper end of its region.
    if (at < image::kConfig) return "the magic";
    if (at == image::kConfig) return "the configuration byte";
    if (at == image::kSerialFormat) return "the serial format byte";
    if (at < image::kKeyTable) return "the size field";
    if (at < image::kSound) {
        // A pointer entry takes two bytes, so offsets 10 and 11 of the table both belong to key 5.
        const int k = (at - image::kKeyTable) / 2;
        return "the pointer entry of key " + name_of(model < 0 ? kEveryPositionType : model, k);
    }
    if (at < image::kHotkeys) return "the sound bytes";
    if (at < image::kBlockChain) return "the hot keys";
    if (at < image::kHeaderSize) return "the start of the block chain";
    return format("the blocks and records (offset %d)", at);
}

// Why the compiled image differs from `img`: the layout the editor writes, or the first byte.
std::string byte_difference(std::span<const uint8_t> img, const std::vector<uint8_t>& compiled,
                            int model) {
    if (img.size() >= image::kHeaderSize &&
        image::get16(img.data() + image::kBlockChain) != image::kHeaderSize)
        return "the extension blocks do not follow the header, as in an image the editor "
               "writes; ktbc always writes them first";
    if (img.size() >= image::kKeyTable &&
        image::get16(img.data() + image::kSizeField) != img.size())
        return format("the image is %zu bytes long but its size field says %d", img.size(),
                      image::get16(img.data() + image::kSizeField));
    // The size field follows from everything else: the first other difference tells more.
    const size_t n = std::min(img.size(), compiled.size());
    // Both bytes of the size field are stepped over. The walk ends at the first other difference
    // or at the end of the shorter image.
    size_t at = 0;
    while (at < n &&
           (img[at] == compiled[at] || at == image::kSizeField || at == image::kSizeField + 1))
        ++at;
    // No difference within the common length, so one image is longer than the other.
    if (at == n)
        return format("the source gives an image of %zu bytes instead of %zu", compiled.size(),
                      img.size());
    return format("the source gives %02Xh instead of %02Xh at offset %zu, in %s", compiled[at],
                  img[at], at, region(static_cast<int>(at), model).c_str());
}

}  // namespace

// Reads the image into a snapshot, writes a source from it, compiles that source and compares the
// result. Each failing stage returns with `error` filled and `ok` false; `source` is set only
// after the last check.
Decompiled decompile(std::span<const uint8_t> img, Match match, std::string_view title) {
    Decompiled result;
    const Snapshot s = table::read_snapshot(img);
    // Key texts are written in the image's language and lock mode, as LANG sets them.
    language = s.language < keytext::kLanguageCount ? s.language : 0;
    shift_lock = s.shift_lock;

    Writer w{s, {}, {}, {}};
    w.line("! " + std::string(title));
    w.line("!");
    w.line("! Keyboard setup:");
    w.line("!");
    // LANGUAGE has to come before the hot keys and key lines, whose texts depend on it, and TYPE
    // before the key lines, whose position names depend on it.
    w.language();
    w.type();
    w.interface();
    w.sound();
    w.hotkey(0);
    w.hotkey(1);
    w.mode();
    w.rate();
    w.port();
    w.msr();
    if (!s.ascii_conversion.empty())
        w.problem("the image holds an ASCII convert table, which a source cannot state");
    // Runs even when problems are already known, so the report also names the keys that cannot be
    // stated.
    w.keys();
    if (!w.problems.empty()) {
        result.error = join(w.problems);
        return result;
    }

    const CompiledText c = compile_text(w.source, kConverter);
    // A warning refuses the source just as an error does.
    if (c.errors != 0 || c.warnings != 0) {
        result.error = "the source does not compile cleanly:\n" + c.diagnostics;
        return result;
    }
    if (!c.fits) {
        result.error = "the table is too large for the capacity ktbc allows this keyboard type\n";
        return result;
    }
    // Worked out for both kinds of match: the table match requires it, and the byte match uses it
    // to decide whether to suggest --same-table.
    const bool same_table = table::read_snapshot(c.image) == s;
    // With both end iterators given, a difference in length also counts as unequal.
    if (match == Match::kBytes &&
        !std::equal(img.begin(), img.end(), c.image.begin(), c.image.end())) {
        result.error = byte_difference(img, c.image, s.model) + "\n";
        if (same_table)
            result.error +=
                "(a source for the same table in the compiler's layout can be "
                "written: --same-table)\n";
        return result;
    }
    // This is the deciding test for a table match, where differing bytes were let through above.
    if (!same_table) {
        result.error = "the source compiles to another table\n";
        return result;
    }
    result.ok = true;
    result.source = std::move(w.source);
    return result;
}

}  // namespace ktbc
