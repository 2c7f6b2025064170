// The file listing against the compiler: every example and a generated corpus of tables are
// listed, the listing is compiled by the compiler library, and the table it gives is compared
// with the one listed. Every difference must belong to a named class of what the KTS language
// cannot carry; the test reports the classes it met and fails on any other difference.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/key_position.h"
#include "core/image_reader.h"
#include "core/image_writer.h"
#include "core/key_position.h"
#include "editor/compile_test_support.h"
#include "editor/listing_records.h"
#include "editor/picture.h"
#include "editor/test_support.h"
#include "keytext/content_to_text.h"
#include "keytext/listing.h"
#include "keytext/text_to_content.h"

namespace editor_test {
namespace {

using Bytes = std::vector<uint8_t>;

// The listing compiled; its image must fit.
Compiled compile_listing(const std::string& source) {
    Compiled result = compile(source);
    // EXPECT records the failure and goes on, which a function that returns a value needs; ASSERT
    // would not compile here.
    EXPECT_TRUE(result.laid_out);
    return result;
}

// The table and settings the editor holds, as plain values.
struct Record {
    uint8_t attributes;
    // A copy of the bytes, because the chains they come from are cleared before the comparison.
    Bytes content;
};
struct Table {
    // Being a map, it ignores the order of a chain, and two records of one key with equal mask and
    // value would count as one.
    std::map<std::tuple<int, uint8_t, uint8_t>, Record> records;  // key, mask, value
    std::map<std::string, int> settings;
    std::map<std::string, std::string> strings;
};

template <size_t N>
std::string str(const std::array<uint8_t, N>& s) {
    // Ends at the first zero byte, or at the end of the array when it has none.
    return std::string(reinterpret_cast<const char*>(s.data()),
                       std::find(s.begin(), s.end(), 0) - s.begin());
}

Table snapshot() {
    Table t;
    for (int key = 0; key < image::kKeyCount; ++key) {
        for (const LevelRecord* r = belegungstext[static_cast<size_t>(key)].get(); r;
             r = r->next.get()) {
            const auto c = content_of(*r);
            t.records[{key, r->mask, r->value}] = {r->attributes, Bytes(c.begin(), c.end())};
        }
    }
    // Both snapshots are built from this one list, so the lookups by name in compare() find their
    // partner. Of matrix_size and slow_output_speed just the low byte is compared.
    t.settings = {{"language", language},
                  {"shiftlock", shiftlock},
                  {"model", matrix_size & 0xFF},
                  {"interface", interface[0]},
                  {"serial format", interface[1]},
                  {"click volume", sound_parameter[0]},
                  {"click duration", sound_parameter[1]},
                  {"alarm volume", sound_parameter[2]},
                  {"alarm duration", sound_parameter[3]},
                  {"device mode", default_device_mode},
                  {"slow output", slow_output_speed & 0xFF},
                  {"typematic", default_repeat}};
    // Two hot keys of three bytes, in the order the generator fills them: value, mask, code.
    for (int i = 0; i < 6; ++i) t.settings["hotkey byte " + std::to_string(i)] = hotkey[i];
    t.strings = {{"int init", str(intInitString)},
                 {"ext init", str(extInitString)},
                 {"bad read", str(MSR_BadReadString)},
                 {"ascii conversion", str(ASCII_Conversion)}};
    return t;
}

// Leaves a space after the last byte as well, which is why the failure texts that use it go on
// without a space of their own.
std::string hex(const Bytes& b) {
    std::string s;
    for (uint8_t x : b) {
        char t[4];
        std::snprintf(t, sizeof t, "%02X ", x);
        s += t;
    }
    return s;
}

std::string join(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

// Compares the table read back with the one listed; every difference is named by its class
// in `met`, and one that belongs to none is returned as a failure text.
std::vector<std::string> compare(const Table& before, const Table& after, int mode,
                                 const std::string& diagnostics, std::map<std::string, int>& met) {
    std::vector<std::string> unexplained;
    // Counts an accepted difference under the name of its class; report() prints these counts at
    // the end.
    auto settle = [&](const std::string& cls) { ++met[cls]; };
    const auto& b = before.settings;
    const auto& a = after.settings;
    for (const auto& [name, value] : b) {
        const int got = a.at(name);
        if (got == value) continue;
        // The interface is taken from the table before listing. On RS232 a changed serial format
        // stays a failure.
        if (name == "serial format" && b.at("interface") != image::kInterfaceRS232) {
            settle("serial format of the AT and XT interfaces not written");
        } else if (name == "model" && value == 9 && got == 7) {
            settle("TYPE: model 9 reads back as model 7");
        } else if ((name == "click volume" || name == "alarm volume") &&
                   got == static_cast<int>(std::lround(value / 2.55)) * 255 / 100) {
            // The accepted result is worked out, not just any nearby value: 200 is 78.4 percent,
            // rounded to 78, and 78 * 255 / 100 gives 198 in whole numbers.
            settle("SOUND: volume kept as whole percent");
        } else if (name == "device mode" &&
                   ((got ^ value) & ~(image::kDevNoCommands | image::kDevNoLcdCommands |
                                      image::kDevNoFatFingerAlarm)) == 0) {
            // The exclusive-or leaves the bits that differ. One differing bit outside these three
            // is enough to make it a failure.
            settle("device-mode bits 0200, 0400, 8000 not written");
        } else if ((name == "typematic" || name == "slow output") &&
                   (diagnostics.find("unknown typematic rate") != std::string::npos ||
                    !std::set<int>{0x00, 0x04, 0x0C, 0x1F}.count(b.at("typematic") & 0x1F))) {
            // Either the compiler complained, or the low five bits of the typematic value are none
            // of the four listed rates. 0x2C passes as a listed rate, since 0x2C & 0x1F is 0x0C.
            // The typematic value is looked at for a slow output difference too.
            settle("RATE: a rate the compiler does not accept");
        } else {
            unexplained.push_back(name + ": " + std::to_string(value) + " came back as " +
                                  std::to_string(got));
        }
    }
    // The strings have no accepted class, so a single changed character fails the test.
    for (const auto& [name, value] : before.strings) {
        if (after.strings.at(name) != value) {
            unexplained.push_back(name + " \"" + value + "\" came back as \"" +
                                  after.strings.at(name) + "\"");
        }
    }
    for (const auto& [where, record] : before.records) {
        const auto it = after.records.find(where);
        const bool same = it != after.records.end() && it->second.attributes == record.attributes &&
                          it->second.content == record.content;
        if (same) continue;
        // Null means that the record did not come back at all. Several classes below ask for it to
        // be present, so that a lost record is not excused as changed content.
        const Bytes* got = it == after.records.end() ? nullptr : &it->second.content;
        const bool chars = record.attributes & image::kAttrCharacters;
        const bool ascii_special = std::any_of(record.content.begin(), record.content.end(),
                                               [](uint8_t c) { return c >= 0xFB || c == '{'; });
        // Rebuilt as a real record because record_line() takes one, and the table that was listed
        // has been cleared by now.
        const Chain listed =
            make_record(std::get<1>(where), std::get<2>(where), record.attributes, record.content);
        // The first branch that fits names the difference, so the order matters: causes that
        // affect the whole record come first, and the content is examined when none of them
        // applies.
        if (keytext::record_line(NumberToKeyPos(image::kKeyCodeBase + std::get<0>(where)), *listed,
                                 mode)
                .size() > 200) {
            settle("record line longer than the compiler's 200 characters: a comment");
        } else if (record.attributes & 0x80) {
            settle("/X: attribute 80 is rejected");
        } else if (chars && mode == 1 && got) {
            settle("ASCII content in input mode 1 as {\\x..} groups");
        } else if (chars && ascii_special && got) {
            settle("ASCII content with control bytes FB-FF or '{'");

        } else if (!got && record.content.empty() && std::get<1>(where) == 0 &&
                   std::get<2>(where) == 0 && record.attributes == 0x1B) {
            // All conditions are needed: no content, mask and value zero, attributes 0x1B. An
            // empty record on another level that goes missing is a failure.
            settle("empty standard key: the compiler leaves the key unassigned");
        } else if (!got || it->second.attributes != record.attributes) {
            // From here on the record must exist with its old attributes, which leaves the content
            // as the one thing that can differ.
            unexplained.push_back(
                "key " + std::to_string(std::get<0>(where)) + " mask " +
                std::to_string(std::get<1>(where)) + " value " +
                std::to_string(std::get<2>(where)) + " attributes " +
                std::to_string(record.attributes) +
                (got ? " came back with attributes " + std::to_string(it->second.attributes)
                     : " lost"));
        } else if (mode == 1) {
            settle("input mode 1: {\\x..} groups are converted as typed keys");
        } else {
            // Repeats the way of the content through the listing: bytes to text with the full
            // level value, then text to bytes with just the modifiers that are in both value and
            // mask.
            const std::string written = bin2ascii(record.content, std::get<2>(where));
            // The compiler must have read exactly the text the listing wrote; why that text
            // gives other bytes is then one of the named reasons.
            const uint8_t held = std::get<2>(where) & std::get<1>(where) & 0x7E;
            const bool make_only = record.attributes & image::kAttrMakeBreak;
            // Zero-filled, so that strlen below finds the end of the converted bytes.
            uint8_t out[481] = {};
            const int consumed = ASCII_to_Scancode(out, written, sizeof out, held, make_only);
            const Bytes expected(out, out + std::strlen(reinterpret_cast<char*>(out)));
            // Checked before any reason is accepted. If the compiler's bytes differ from this
            // conversion, the reasons below would explain the wrong thing.
            if (*got != expected) {
                unexplained.push_back("key " + std::to_string(std::get<0>(where)) + ": text \"" +
                                      written + "\" read as " + hex(*got) + "instead of " +
                                      hex(expected));
            } else if (make_only) {
                settle("content of a make/break record converted make-only");
            } else if (consumed != static_cast<int>(written.size())) {
                // The converter took in less than the whole text, so it stopped at something it
                // could not read.
                settle("a name the converter does not know");
            } else if (held != std::get<2>(where)) {
                // Mask 0x80 with value 0x80 is such a level: the text is made with 0x80, but held
                // is 0x80 & 0x80 & 0x7E, which is 0.
                settle("text checked from the level value, compiled from value AND mask");
            } else if (expected.size() > record.content.size() &&
                       std::equal(record.content.begin(), record.content.end(), expected.begin())) {
                // The size test comes first because std::equal reads as many bytes from expected
                // as the record has.
                settle("text gives the content followed by further bytes");
            } else if (held != 0) {
                settle("bytes no text gives on a level with held modifiers");
            } else {
                // No modifier is held and no other reason fits, so the text should have given the
                // same bytes.
                unexplained.push_back("key " + std::to_string(std::get<0>(where)) + ": content " +
                                      hex(record.content) + " came back as " + hex(*got));
            }
        }
    }
    // The loop above starts from the old records and cannot see new ones, so this one looks the
    // other way.
    for (const auto& [where, record] : after.records) {
        if (!before.records.count(where)) {
            unexplained.push_back("key " + std::to_string(std::get<0>(where)) + " gained a record");
        }
    }
    return unexplained;
}

class ListingCompileTest : public EditorTest {
  protected:
    // Lists the current table, compiles the listing, and compares. Returns the failures.
    std::vector<std::string> round_trip(const std::string& label) {
        // Table, image and input mode are taken first, because the steps below clear the table and
        // load the compiled one in its place.
        const Table before = snapshot();
        const Bytes image_before = current_image();
        const int mode = input_mode;
        const std::string listing = keytext::kts_listing(label, input_mode).text;
        const Compiled compiled = compile_listing(listing);
        // Without clearing, a record or setting absent from the compiled image could keep its old
        // value and pass as equal.
        Clear_Table();
        reset_settings();
        EXPECT_EQ(FromEEPROM(compiled.image, kReadAll), 1);
        // Put back by hand after the reset and the load; snapshot() does not hold the input mode,
        // so a change of it would not show there.
        input_mode = static_cast<uint8_t>(mode);
        std::vector<std::string> failures =
            compare(before, snapshot(), mode, compiled.diagnostics, met);
        // The images are compared when this round trip met no failure and no accepted class, which
        // the unchanged total shows. After an accepted difference the images may rightly differ.
        if (failures.empty() && met_before == total_met() && current_image() != image_before) {
            const Bytes now = current_image();
            // Ends at the first unequal byte, or at the shorter length when one image is the
            // beginning of the other.
            size_t at = 0;
            while (at < now.size() && at < image_before.size() && now[at] == image_before[at]) ++at;
            failures.push_back("the tables agree but the images differ from byte " +
                               std::to_string(at));
        }
        // Set on each round trip, failed or not, so the next one counts just its own differences.
        met_before = total_met();
        if (!failures.empty()) {
            // Adds one more entry in front, holding the whole listing and the compiler's messages,
            // so one difference gives a list of two.
            failures.insert(failures.begin(), label + " (input mode " + std::to_string(mode) +
                                                  "):\n" + listing + compiled.diagnostics);
        }
        return failures;
    }
    int total_met() const {
        int n = 0;
        for (const auto& [cls, count] : met) n += count;
        return n;
    }
    void report() const {
        for (const auto& [cls, count] : met) std::printf("  %4d x %s\n", count, cls.c_str());
    }
    // Collected over all round trips of one test; the fixture is made anew for the next test.
    std::map<std::string, int> met;
    int met_before = 0;
};

TEST_F(ListingCompileTest, EveryExampleCompilesBackFromItsListing) {
    std::vector<std::string> failures;
    for (const char* name : {"all_statements", "birch_us", "cedar", "french", "german", "hazel",
                             "spanish", "swiss_french", "swiss_german"}) {
        std::ifstream in(std::string(KTB_SOURCE_DIR) + "/examples/" + name + ".kts");
        ASSERT_TRUE(in) << name;
        std::stringstream source;
        source << in.rdbuf();
        const Compiled compiled = compile_listing(source.str());
        Clear_Table();
        reset_settings();
        ASSERT_EQ(FromEEPROM(compiled.image, kReadAll), 1) << name;
        // Input mode 1 is left to the generated tables, which draw from all three modes.
        for (int mode : {0, 2}) {
            input_mode = static_cast<uint8_t>(mode);
            for (const std::string& f : round_trip(name)) failures.push_back(f);
            // round_trip() leaves the table that was read back from the listing. The example is
            // loaded again so that the next mode does not start from a table already changed by
            // the first.
            Clear_Table();
            reset_settings();
            FromEEPROM(compiled.image, kReadAll);
        }
    }
    report();
    EXPECT_TRUE(failures.empty()) << join(failures);
}

// Generated tables: every model, language and lock, interface and serial format, sound, hot
// keys, module switches, typematic and slow output, init strings, the bad-read string, and
// records on every level kind with every attribute, in every input mode.
class Generator {
  public:
    // The numbers run on from table to table without a new seed, so a failing table comes up again
    // when those before it are generated too.
    explicit Generator(unsigned seed) : rng(seed) {}

    void table() {
        Clear_Table();
        reset_settings();
        // Set before the keys are drawn, because valid_key() needs the model to know which
        // positions have a name.
        matrix_size = static_cast<uint16_t>(pick(10));
        language = static_cast<uint8_t>(pick(8));
        shiftlock = static_cast<uint8_t>(pick(2));
        input_mode = static_cast<uint8_t>(pick(3));
        interface[0] = static_cast<uint8_t>(pick(3));
        // Bit 7 is set in all cases; the four draws fill bits 0-2, 4, 3 and 5-6. Draws of 3, 1, 0
        // and 2 give 0x80 + 0x03 + 0x10 + 0x40 = 0xD3.
        interface[1] =
            static_cast<uint8_t>(0x80 | pick(8) | (pick(2) << 4) | (pick(2) << 3) | (pick(4) << 5));
        for (int tone = 0; tone < 2; ++tone) {
            // Volumes the sound dialog stores, now and then any byte.
            sound_parameter[2 * tone] = static_cast<uint8_t>(
                pick(5) == 0 ? pick(256) : static_cast<int>(pick(101)) * 255 / 100);
            // From 1 to 255; a duration of zero is not generated.
            sound_parameter[2 * tone + 1] = static_cast<uint8_t>(1 + pick(255));
        }
        static constexpr uint8_t kHotCodes[] = {0x00, 0x10, 0x1E, 0x2C, 0x3B, 0x44, 0x57, 0x58};
        for (int k = 0; k < 2; ++k) {
            const uint8_t mask = static_cast<uint8_t>(pick(128));
            // Limited to the mask, so no value bit is set that the mask leaves out: a draw of 0x07
            // under mask 0x05 becomes 0x05.
            hotkey[3 * k] = static_cast<uint8_t>(pick(128) & mask);
            hotkey[3 * k + 1] = mask;
            hotkey[3 * k + 2] = kHotCodes[pick(8)];
        }
        uint16_t dm = static_cast<uint16_t>(pick(65536));
        if ((dm & 0x0100) && !(dm & 0x0040)) dm &= ~0x0100;  // no KTS form for it
        default_device_mode = dm;
        static constexpr uint8_t kSpeeds[] = {0x00, 0x20, 0x24, 0x2C, 0x3F};
        // The low five bits of these speeds are 0x00, 0x04, 0x0C and 0x1F, the same four rates
        // that compare() takes as accepted. Bit 7 is drawn separately.
        slow_output_speed = static_cast<uint16_t>(kSpeeds[pick(5)] | (pick(2) ? 0x80 : 0));
        static constexpr uint8_t kRates[] = {0x00, 0x04, 0x0C, 0x1F};
        // One table in eight on average gets any value below 128, to reach the rates the compiler
        // refuses. The others get an accepted rate with random bits 5 and 6.
        default_repeat = static_cast<uint8_t>(
            pick(8) == 0 ? pick(128) : kRates[pick(4)] | static_cast<uint8_t>(pick(4) << 5));
        if (pick(3) == 0) {
            static constexpr const char* kBauds[] = {"9600", "19200", "4800", "2400",
                                                     "1200", "600",   "300"};
            // Builds strings such as 9600,E,8,1 between the bytes 01 and 04, followed by 13 or 11.
            // The indexed literals below pick one letter or digit each.
            std::string init = "\x01";
            init += kBauds[pick(7)];
            init += std::string(",") + "EON"[pick(3)] + "," + "78"[pick(2)] + "," + "21"[pick(2)];
            init += '\x04';
            init += pick(2) ? '\x13' : '\x11';
            set(intInitString, init);
            set(extInitString, text("AZaz09 ^\\\"\x1b\r", 12));
        }
        // The bad-read string has no escape for a double quote, nor for a backslash before one.
        set(MSR_BadReadString, text("Error \\#!,x", 16) + "_");
        const int keys = 1 + static_cast<int>(pick(12));
        // The same key may be drawn twice; its levels then add up in one chain.
        for (int i = 0; i < keys; ++i) key();
    }

  private:
    // Gives 0 to n - 1; n must not be zero.
    unsigned pick(unsigned n) { return static_cast<unsigned>(rng() % n); }
    template <size_t N>
    static void set(std::array<uint8_t, N>& target, const std::string& s) {
        // Cleared first and filled with at most N - 1 bytes, so a zero byte remains at the end for
        // str() to find.
        target = {};
        std::copy_n(s.begin(), std::min(s.size(), N - 1), target.begin());
    }
    std::string text(std::string_view alphabet, int longest) {
        std::string s;
        const int n = static_cast<int>(pick(static_cast<unsigned>(longest) + 1));
        for (int i = 0; i < n; ++i) s += alphabet[pick(static_cast<unsigned>(alphabet.size()))];
        return s;
    }
    int valid_key() {
        for (;;) {
            // About a quarter of the draws go to keys 128-141, which would otherwise come up
            // seldom. A key without a position name on the current model is drawn again, since the
            // listing could not name it.
            const int key =
                pick(4) == 0 ? 128 + static_cast<int>(pick(14)) : static_cast<int>(pick(128));
            const std::string_view name = NumberToKeyPos(image::kKeyCodeBase + key);
            if (!name.empty() && name != "???") return key;
        }
    }
    void key() {
        const int key = valid_key();
        struct Level {
            uint8_t mask, value, attributes;
        };
        static constexpr Level kLevels[] = {
            {0x8E, 0x00, 0x03}, {0x8E, 0x02, 0x01}, {0x8C, 0x04, 0x00}, {0x88, 0x08, 0x02},
            {0x00, 0x00, 0x1B}, {0x80, 0x80, 0x00}, {0x0E, 0x00, 0x00}, {0xF0, 0x30, 0x04},
        };
        const int records = 1 + static_cast<int>(pick(3));
        for (int r = 0; r < records; ++r) {
            Level level = kLevels[pick(8)];
            // About a third of the levels trade their usual attributes for random ones below 64.
            // Character content and the rejected bit 0x80 are added rarely, so that most records
            // test the normal path.
            if (pick(3) == 0) {
                level.attributes = static_cast<uint8_t>(pick(64));
                if (pick(10) == 0) level.attributes |= image::kAttrCharacters | 0x10;
                if (pick(25) == 0) level.attributes |= 0x80;
            }
            // Comes after the attributes are final, because they decide which converter makes the
            // content.
            Bytes content = make_content(level.value & level.mask & 0x7F, level.attributes);
            belegungstext[static_cast<size_t>(key)].reset();  // one chain per key rebuilt below
            chains[key].push_back({level.mask, level.value, level.attributes, content});
        }
        // Rebuilds the chains of all keys drawn so far, not just the new one, from the lists kept
        // in chains.
        for (auto& [k, list] : chains) {
            NewList(belegungstext[static_cast<size_t>(k)]);
            std::set<std::pair<uint8_t, uint8_t>> seen;
            for (const auto& rec : list) {
                // The first record of a mask and value pair wins. A second one would be merged
                // away in the map of snapshot() and never be compared.
                if (!seen.insert({rec.mask, rec.value}).second) continue;
                Enqueue(belegungstext[static_cast<size_t>(k)],
                        make_record(rec.mask, rec.value, rec.attributes, rec.content));
            }
        }
    }
    Bytes make_content(uint8_t modifiers, uint8_t attributes) {
        uint8_t out[241] = {};
        if (pick(8) == 0) {  // any bytes
            Bytes raw(1 + pick(6));
            // Zero is left out because it marks the end of the content in the conversions.
            for (uint8_t& b : raw) b = static_cast<uint8_t>(1 + pick(255));
            return raw;
        }
        static constexpr const char* kPieces[] = {
            "a",         "Hello",   "1,5",     "x y",   "\\\"", "{F1}",  "{ENTER}", "{CTRL+c}",
            "{SHIFT+b}", "{Delay}", "{\\x1E}", "\"q\"", "\\\\", "{TAB}", "{{",      "{ESC}"};
        std::string t;
        const int n = 1 + static_cast<int>(pick(4));
        for (int i = 0; i < n; ++i) t += kPieces[pick(16)];
        if (attributes & image::kAttrCharacters) {
            ASCII_String_to_BIN(out, t, sizeof out);
        } else {
            ASCII_to_Scancode(out, t, sizeof out, modifiers, attributes & image::kAttrMakeBreak);
        }
        Bytes b;
        // Copies up to the first zero byte of the zero-filled buffer.
        for (int i = 0; out[i] != 0; ++i) b.push_back(out[i]);
        return b;
    }

    struct Pending {
        uint8_t mask, value, attributes;
        Bytes content;
    };
    std::map<int, std::vector<Pending>> chains;
    std::mt19937 rng;

  public:
    // Must run before each table(): clearing the key table leaves these lists alone, and key()
    // would bring back the levels of the table before.
    void start() { chains.clear(); }
};

TEST_F(ListingCompileTest, GeneratedTablesCompileBackFromTheirListing) {
    std::vector<std::string> failures;
    Generator g(20261222);
    constexpr int kTables = 300;
    // Stops early once five entries have gathered, as each failing table adds its full listing to
    // the output.
    for (int i = 0; i < kTables && failures.size() < 5; ++i) {
        g.start();
        g.table();
        // Every position name the listing writes names the same key for the compiler.
        for (int key = 0; key < image::kKeyCount; ++key) {
            if (!belegungstext[static_cast<size_t>(key)]) continue;
            const int type = keypos::type_of_model(matrix_size & 0xFF);
            // Checked before the round trip, since a position name that led to another key would
            // show up there as one lost and one gained record.
            ASSERT_EQ(ktbc::key_slot(NumberToKeyPos(image::kKeyCodeBase + key), type), key);
        }
        for (const std::string& f : round_trip("table " + std::to_string(i))) failures.push_back(f);
    }
    // Printed before the check, so the accepted classes are seen in a passing run as well.
    report();
    EXPECT_TRUE(failures.empty()) << join(failures);
}

}  // namespace
}  // namespace editor_test
