// The KTS listing against the compiler: every example, the New table of every model and
// generated tables are listed, the listing is compiled, and the two tables are compared as
// KTBDIFF compares them. The listing must compile without a message, and every difference must
// be one the listing names in a comment ("! not listed ..."); the comments are counted as the
// listing's inexact count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/compile_text.h"
#include "compiler/decompiler.h"
#include "core/defaults.h"
#include "core/image_reader.h"
#include "core/image_writer.h"
#include "core/key_position.h"
#include "core/key_table.h"
#include "core/settings.h"
#include "core/table_snapshot.h"
#include "keytext/listing.h"
#include "keytext/text_to_content.h"
#include "tools/table_diff.h"

using namespace core;

using namespace keytext;

namespace {

using Bytes = std::vector<uint8_t>;

const ktbc::Converter kConverter = {text_to_scan_codes, ascii_string_to_bin};

// The comment word that names each setting KTBDIFF reports.
const std::map<std::string, std::vector<std::string>> kSettingComments = {
    {"TYPE", {"model"}},
    {"INTERFACE", {"interface", "serial"}},
    {"SOUND click", {"key click volume"}},
    {"SOUND alarm", {"alarm volume"}},
    {"HOTKEY0", {"hot key 0"}},
    {"HOTKEY1", {"hot key 1"}},
    {"MODE", {"device-mode"}},
    {"RATE", {"typematic"}},
    {"RATE speed", {"slow-output"}},
    {"PORT", {"bar-code"}},
    {"PORT init string", {"bar-code"}},
    {"MSR bad-read string", {"bad-read"}},
    {"ASCII convert table", {"ASCII convert table"}},
};

std::string join(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

struct RoundTrip {
    std::map<std::string, int> classes;  // comment classes met, by their first words
    int tables = 0;
    int inexact_tables = 0;

    // Lists the table the globals hold in `input_mode`, compiles the listing and compares.
    // Returns what went wrong, empty when every difference is commented.
    std::vector<std::string> check(const std::string& label, int input_mode) {
        std::vector<uint8_t> image(static_cast<size_t>(ktb_table_size()), 0);
        build_image(image);
        const int model = matrix_size & 0xFF;
        const keytext::KtsListing listing = keytext::kts_listing(label, input_mode);
        const table::Snapshot before = table::read_snapshot(image);
        const ktbc::CompiledText compiled = ktbc::compile_text(listing.text, kConverter);
        std::vector<std::string> failures;
        auto fail = [&](const std::string& what) { failures.push_back(what); };
        ++tables;
        if (compiled.errors != 0 || compiled.warnings != 0 || !compiled.fits) {
            fail("the listing does not compile cleanly:\n" + compiled.diagnostics);
        } else {
            const table::Snapshot after = table::read_snapshot(compiled.image);
            const std::string& text = listing.text;
            for (const std::string& d : tools::table_differences(before, after)) {
                const std::string what = d.substr(0, d.find(':'));
                const auto it = kSettingComments.find(what);
                if (it == kSettingComments.end()) continue;  // a key: checked below
                const bool commented =
                    std::any_of(it->second.begin(), it->second.end(), [&](const std::string& w) {
                        for (size_t at = text.find(w); at != std::string::npos;
                             at = text.find(w, at + 1)) {
                            const size_t line = text.rfind('\n', at) + 1;
                            if (text.compare(line, 22, "! not listed exactly: ") == 0) return true;
                        }
                        return false;
                    });
                if (!commented) fail("uncommented difference: " + d);
            }
            const int type = keypos::type_of_model(model);
            for (int k = 0; k < image::kKeyCount; ++k) {
                if (before.keys[k] == after.keys[k]) continue;
                std::string name = keypos::name_of(type, k).data();
                if (name.empty()) name = keypos::name_of(1, k).data();
                if (text.find("! not listed exactly: " + name + ":") == std::string::npos &&
                    text.find("! not listed: " + name) == std::string::npos)
                    fail("key " + name + " differs without a comment");
            }
        }
        // Every comment is counted, and each is a class of its own kind.
        int comments = 0;
        std::istringstream lines(listing.text);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("! not listed", 0) != 0) continue;
            ++comments;
            std::string cls = line.substr(line.find(':') + 2);
            if (line.rfind("! not listed: ", 0) == 0) {
                cls = line.find("more than one source line") != std::string::npos
                          ? "a content no source line holds"
                          : "signs that give the level of another record";
            } else if (cls.size() > 4 && cls[3] == ':') {
                cls = cls.substr(5);  // a key's position
            }
            // One class for every value: hexadecimal bytes and numbers left out.
            cls = std::regex_replace(cls, std::regex("\\b[0-9A-F]+h\\b|\\b[0-9]+\\b"), "#");
            ++classes[cls.substr(0, std::min<size_t>(cls.size(), 60))];
        }
        if (comments != listing.inexact)
            fail("the listing counts " + std::to_string(listing.inexact) + " but holds " +
                 std::to_string(comments) + " comments");
        if (listing.inexact != 0) ++inexact_tables;
        if (!failures.empty())
            failures.insert(failures.begin(), label + " (input mode " + std::to_string(input_mode) +
                                                  "):\n" + listing.text);
        return failures;
    }

    void report() const {
        std::printf("  %d tables, %d with comments\n", tables, inexact_tables);
        for (const auto& [cls, count] : classes) std::printf("  %5d x %s\n", count, cls.c_str());
    }
};

void load(const Bytes& image) {
    reset_settings();
    clear_table();
    ASSERT_EQ(load_table_from_image(image.data(), static_cast<int>(image.size()), kReadAll), 1);
}

TEST(ListingRoundTrip, EveryExampleAndEveryNewTable) {
    RoundTrip rt;
    std::vector<std::string> failures;
    for (const char* name : {"all_statements", "birch_us", "cedar", "french", "german", "hazel",
                             "spanish", "swiss_french", "swiss_german"}) {
        std::ifstream in(std::string(KTB_SOURCE_DIR) + "/examples/" + name + ".kts");
        ASSERT_TRUE(in) << name;
        std::stringstream source;
        source << in.rdbuf();
        const ktbc::CompiledText compiled = ktbc::compile_text(source.str(), kConverter);
        ASSERT_TRUE(compiled.fits) << name;
        for (int mode : {0, 1, 2}) {
            load(compiled.image);
            for (const std::string& f : rt.check(name, mode)) failures.push_back(f);
        }
    }
    for (int model = 0; model < 10; ++model) {
        for (int mode : {0, 1}) {
            reset_settings();
            clear_table();
            matrix_size = static_cast<uint16_t>(model);
            load_defaults(0);
            for (const std::string& f : rt.check("New, model " + std::to_string(model), mode))
                failures.push_back(f);
        }
    }
    rt.report();
    EXPECT_TRUE(failures.empty()) << join(failures);
}

// Generated tables: every model, language and lock, interface and serial format, sound, hot
// keys, module switches, typematic and slow output, init strings, the bad-read string, and
// records on every level kind with every attribute, contents of every length up to 240 bytes.
class Generator {
  public:
    explicit Generator(unsigned seed) : rng(seed) {}

    void table() {
        reset_settings();
        clear_table();
        matrix_size = static_cast<uint16_t>(pick(10));
        language = static_cast<uint8_t>(pick(8));
        shift_lock = static_cast<uint8_t>(pick(2));
        interface[0] = static_cast<uint8_t>(pick(8) == 0 ? 3 + pick(4) : pick(3));
        interface[1] = static_cast<uint8_t>(pick(6) == 0 ? pick(256) : 0x80 | pick(128));
        for (int tone = 0; tone < 2; ++tone) {
            // Volumes the sound dialog stores, now and then any byte.
            sound_parameter[2 * tone] = static_cast<uint8_t>(
                pick(5) == 0 ? pick(256) : static_cast<int>(pick(101)) * 255 / 100);
            sound_parameter[2 * tone + 1] = static_cast<uint8_t>(pick(8) == 0 ? 0 : pick(256));
        }
        if (pick(6) == 0) sound_parameter = {0x55, 0x02, 0xFF, 0x14};
        static constexpr uint8_t kHotCodes[] = {0x00, 0x10, 0x1E, 0x2C, 0x3B, 0x44, 0x57,
                                                0x58, 0x1D, 0x2A, 0x38, 0x9E, 0x01, 0x45};
        for (int k = 0; k < 2; ++k) {
            const uint8_t mask = static_cast<uint8_t>(pick(4) == 0 ? pick(256) : pick(128));
            hotkey[3 * k] = static_cast<uint8_t>(pick(6) == 0 ? pick(256) : pick(256) & mask);
            hotkey[3 * k + 1] = mask;
            hotkey[3 * k + 2] = kHotCodes[pick(std::size(kHotCodes))];
        }
        default_device_mode = static_cast<uint16_t>(pick(65536));
        static constexpr uint8_t kSpeeds[] = {0x00, 0x20, 0x24, 0x2C, 0x3F, 0x22, 0x10};
        slow_output_speed =
            static_cast<uint16_t>(kSpeeds[pick(std::size(kSpeeds))] | (pick(2) ? 0x80 : 0));
        static constexpr uint8_t kRates[] = {0x00, 0x04, 0x0C, 0x1F};
        default_repeat = static_cast<uint8_t>(
            pick(6) == 0 ? pick(256) : kRates[pick(4)] | static_cast<uint8_t>(pick(4) << 5));
        if (pick(3) == 0) {
            static constexpr const char* kBauds[] = {"9600", "19200", "4800", "2400",
                                                     "1200", "600",   "300",  "110"};
            std::string init = "\x01";
            init += kBauds[pick(8)];
            init += std::string(",") + "EONX"[pick(4)] + "," + "78"[pick(2)] + "," + "21"[pick(2)];
            init += '\x04';
            init += pick(2) ? '\x13' : '\x11';
            set(barcode_params_string, init);
            set(barcode_init_string, text("AZaz09 ^\\\"\x1b\r\xe9", 12));
        } else if (pick(10) == 0) {
            set(barcode_init_string, text("abc", 3));
        }
        set(msr_bad_read_string, text("Error \\#!,x\"", 16) + (pick(2) ? "_" : ""));
        if (pick(10) == 0) set(ascii_conversion_string, "\x41\x2A\x1E");
        const int keys = 1 + static_cast<int>(pick(10));
        budget = matrix_size == 5 || matrix_size == 6 ? 5000 : 6500;
        for (int i = 0; i < keys; ++i) key();
    }

  private:
    unsigned pick(size_t n) { return static_cast<unsigned>(rng() % n); }
    template <size_t N>
    static void set(std::array<uint8_t, N>& target, const std::string& s) {
        target = {};
        std::copy_n(s.begin(), std::min(s.size(), N - 1), target.begin());
    }
    std::string text(std::string_view alphabet, int longest) {
        std::string s;
        const int n = static_cast<int>(pick(static_cast<unsigned>(longest) + 1));
        for (int i = 0; i < n; ++i) s += alphabet[pick(alphabet.size())];
        return s;
    }
    int any_key() {
        if (pick(4) == 0) return 128 + static_cast<int>(pick(14));  // a module string
        return static_cast<int>(pick(128));  // also keys the model has no position for
    }
    void key() {
        const int key = any_key();
        struct Level {
            uint8_t mask, value, attributes;
        };
        // NORMAL, SHIFT, CTRL, ALT, standard key, key LED, make / release / untested Key
        // level, lock levels, and a value outside its mask.
        static constexpr Level kLevels[] = {
            {0x8E, 0x00, 0x03}, {0x8E, 0x02, 0x01}, {0x8C, 0x04, 0x00}, {0x88, 0x08, 0x02},
            {0x00, 0x00, 0x1B}, {0x8F, 0x01, 0x00}, {0x81, 0x01, 0x08}, {0x80, 0x80, 0x00},
            {0x0E, 0x00, 0x00}, {0xF0, 0x30, 0x04}, {0x8E, 0x0A, 0x10}, {0x8E, 0x06, 0x20},
            {0x0E, 0x82, 0x00}, {0xCE, 0x42, 0x18},
        };
        Chain& chain = key_assignments[static_cast<size_t>(key)];
        const int records = 1 + static_cast<int>(pick(3));
        for (int r = 0; r < records; ++r) {
            Level level = kLevels[pick(std::size(kLevels))];
            if (pick(3) == 0) level.attributes = static_cast<uint8_t>(pick(64));
            if (pick(6) == 0) level.attributes |= image::kAttrCharacters | (pick(3) ? 0x10 : 0);
            if (pick(25) == 0) level.attributes |= 0x80;
            const Bytes content = make_content(level);
            if (static_cast<int>(content.size()) + 6 > budget) return;
            budget -= static_cast<int>(content.size()) + 6;
            if (chain && chain_find(chain, level.mask, level.value)) continue;
            if (!chain) clear_chain(chain);
            chain_enqueue(chain, make_record(level.mask, level.value, level.attributes, content));
        }
    }
    // A content of up to 240 bytes: texts typed on the record's level, or any bytes.
    Bytes make_content(const auto& level) {
        const size_t length = pick(5) == 0 ? 1 + pick(240) : 1 + pick(24);
        Bytes b;
        if (pick(8) == 0) {
            while (b.size() < length) b.push_back(static_cast<uint8_t>(1 + pick(255)));
            return b;
        }
        static constexpr const char* kPieces[] = {
            "a",       "Hello",    "1,5",       "x y",     "\\\"",    "{F1}",
            "{ENTER}", "{CTRL+c}", "{SHIFT+b}", "{Delay}", "{\\x1E}", "\"q\"",
            "\\\\",    "{TAB}",    "{{",        "{ESC}",   "@",       "\xe9",
            "{ALT65}", "{LED_ON}", "{RSHIFT}",  "{CTRL}",  "}",       "^e",
        };
        const bool characters = level.attributes & image::kAttrCharacters;
        const uint8_t modifiers = level.value & level.mask & 0x7E;
        const bool make_only = level.attributes & image::kAttrMakeBreak;
        for (int tries = 0; b.size() < length && tries < 60; ++tries) {
            uint8_t out[481] = {};
            const std::string t = kPieces[pick(std::size(kPieces))];
            if (characters) {
                ascii_string_to_bin(out, t, sizeof out);
            } else {
                text_to_scan_codes(out, t, sizeof out, b.empty() ? modifiers : 0, make_only);
            }
            // Whole texts, as the key dialog stores them; the last one cut only at 240 bytes.
            for (int i = 0; out[i] != 0 && b.size() < image::kMaxContent; ++i) b.push_back(out[i]);
        }
        if (b.empty()) b.push_back(0x1E);
        return b;
    }

    std::mt19937 rng;
    int budget = 0;
};

TEST(ListingRoundTrip, GeneratedTables) {
    RoundTrip rt;
    std::vector<std::string> failures;
    Generator g(20270103);
    constexpr int kTables = 1200;
    for (int i = 0; i < kTables && failures.size() < 5; ++i) {
        g.table();
        for (const std::string& f : rt.check("table " + std::to_string(i), i % 3))
            failures.push_back(f);
    }
    rt.report();
    EXPECT_TRUE(failures.empty()) << join(failures);
}

// Generated sources: key lines of every kind (texts, raw bytes, character numbers, a mix) on
// every level and attribute kind, contents of every length from 0 to 240 bytes and texts that
// need escapes. Each source is compiled; its image is listed (the input modes taking turns)
// and decompiled; each of those sources must compile cleanly into the same table (the decompiled
// one into the same bytes) with nothing commented as inexact.
class SourceGenerator {
  public:
    explicit SourceGenerator(unsigned seed) : rng(seed) {}

    // Key strings of a line of `kind` whose content has `length` bytes (texts of letters on
    // a level without held keys give two bytes a letter; others are checked by compiling).
    std::string items(int kind, int length, bool characters) {
        std::string out;
        auto raw = [&](int n) {
            for (int i = 0; i < n; ++i) {
                char buf[8];
                std::snprintf(buf, sizeof buf, " %%%02XH", 1 + pick(255));
                out += buf;
            }
        };
        // Characters that need escapes or numbers inside quotes, and plain ones.
        static constexpr std::string_view kText = "ab\"\\{}+!,;x y";
        auto text = [&](int n) {
            std::string t;
            for (int i = 0; i < n; ++i) {
                const char ch = kText[pick(kText.size())];
                if (ch == '"') {
                    t += "\\\"";
                } else if (!characters && (ch == '\\' || ch == '{' || ch == '}' || ch == '+')) {
                    t += '\\';
                    t += ch;
                } else if (characters && ch == '{') {
                    t += "{{";
                } else if (characters && ch == '\\') {
                    t += '/';  // a backslash pair is no ASCII text: the #n lines give one
                } else {
                    t += ch;
                }
            }
            out += " \"" + t + "\"";
        };
        switch (kind) {
            case 0:
                raw(length);
                break;
            case 1:
                text(characters ? length : length / 2);
                if (!characters && length % 2) raw(1);
                break;
            case 2:
                for (int i = 0; i < (characters ? length : length / 2); ++i)
                    out += " #" + std::to_string(pick(2) ? 33 + pick(90) : 1 + pick(31));
                if (!characters && length % 2) raw(1);
                break;
            default:
                raw(length % 7);
                text(characters ? (length - length % 7) / 2 : (length - length % 7) / 4);
                raw((length - length % 7) / 2 - (characters ? 0 : length % 7));
        }
        return out;
    }

  private:
    unsigned pick(size_t n) { return static_cast<unsigned>(rng() % n); }
    std::mt19937 rng;
};

// Level signs: NORMAL, the held keys alone, in pairs and all three, the key LED, the locks,
// the key event, standard keys, make codes, ASCII content, attributes. One test each, so that a
// slow (sanitizer) build runs them side by side.
const std::vector<std::string> kGeneratedLevels = {
    "",       "-S-C-A",    "+S",   "+C",       "+A",   "+S+C+A", "+S-C+A/K", "+L",
    "+L+S",   "+SL+NL+CL", "-K",   "+K",       "/S",   "/S/P",   "/M",       "+S/M",
    "+C+A/M", "/C",        "+S/C", "/K/A/P/L", "/R+A", "+S+C",   "+S+A",     "+C+A",
};

class GeneratedSources : public ::testing::TestWithParam<int> {};

TEST_P(GeneratedSources, ComeBackFromListingAndDecompiler) {
    constexpr int kEmptyImage = 317;
    SourceGenerator g(30 + GetParam());
    int sources = 0, lines = 0;
    std::vector<std::string> failures;
    const std::string& signs = kGeneratedLevels[GetParam()];
    for (const char* language : {"US", "GR", "FR"}) {
        const bool characters = signs.find("/C") != std::string::npos;
        const bool make_only =
            signs.find("/M") != std::string::npos || signs.find("/S") != std::string::npos;
        std::vector<std::string> body;
        int bytes = 0, key = 0;
        auto flush = [&] {
            const std::string source =
                "LANGUAGE " + std::string(language) + "\nTYPE BIR\n" + join(body);
            body.clear();
            bytes = 0;
            key = 0;
            ++sources;
            const ktbc::CompiledText first = ktbc::compile_text(source, kConverter);
            if (first.errors || first.warnings || !first.fits) {
                failures.push_back(first.diagnostics + "in the generated source:\n" + source);
                return;
            }
            auto same = [&](const std::string& what, const std::string& again, bool bytes_too) {
                const ktbc::CompiledText c = ktbc::compile_text(again, kConverter);
                if (c.errors || c.warnings || !c.fits ||
                    table::read_snapshot(c.image) != table::read_snapshot(first.image) ||
                    (bytes_too && c.image != first.image))
                    failures.push_back(what + " of\n" + source + "gives\n" + again + c.diagnostics);
            };
            // The input modes take turns.
            for (int mode = sources % 3; mode < 3; mode += 3) {
                load(first.image);
                const keytext::KtsListing l = keytext::kts_listing("T", mode);
                if (l.inexact != 0) failures.push_back("inexact listing:\n" + l.text);
                same("the listing in mode " + std::to_string(mode), l.text, false);
            }
            const ktbc::Decompiled d = ktbc::decompile(first.image, ktbc::Match::kBytes, "T");
            if (!d.ok) {
                failures.push_back("decompiling\n" + source + d.error);
            } else {
                same("the decompiled source", d.source, true);
            }
        };
        // Every length in US; the dead-key languages every fifth.
        const int step = std::string_view(language) == "US" ? 1 : 5;
        for (int length = 0; length <= image::kMaxContent; length += step) {
            // The line kinds take turns over the lengths. Texts of a /M level give a
            // byte a character: every length comes from the raw kinds there.
            for (int kind = length % 4; kind == length % 4; kind += 4) {
                if (make_only && kind != 0 && kind != 3) continue;
                const std::string items = g.items(kind, length, characters);
                const std::string line =
                    std::string(keypos::name_of(1, key).data()) + signs + ":" + items;
                // A line whose content the level makes longer than 240 bytes is left out.
                const ktbc::CompiledText alone = ktbc::compile_text(
                    "LANGUAGE " + std::string(language) + "\n" + line, kConverter);
                if (alone.errors != 0) continue;
                const int size = static_cast<int>(alone.image.size()) - kEmptyImage;
                if (bytes + size > 7500 || key == 142) flush();
                body.push_back(std::string(keypos::name_of(1, key).data()) + signs + ":" + items);
                ++key;
                bytes += size;
                ++lines;
                if (failures.size() > 3) break;
            }
        }
        if (!body.empty()) flush();
        if (failures.size() > 3) break;
    }
    std::printf("  %d sources, %d key lines\n", sources, lines);
    EXPECT_TRUE(failures.empty()) << "level '" << kGeneratedLevels[GetParam()] << "':\n"
                                  << join(failures);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, GeneratedSources,
                         ::testing::Range(0, static_cast<int>(kGeneratedLevels.size())));

}  // namespace
