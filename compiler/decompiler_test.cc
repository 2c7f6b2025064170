// The decompiler: every example and a generated corpus of images come back byte for byte from
// their sources; images the language cannot state are refused with a reason.
#include "compiler/decompiler.h"

#include <gtest/gtest.h>

#include <bitset>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "compiler/compile_text.h"
#include "compiler/image_writer.h"
#include "core/image_writer.h"
#include "core/key_table.h"
#include "core/settings.h"
#include "core/table_snapshot.h"
#include "keytext/record_source.h"
#include "keytext/text_to_content.h"
#include "keytext/vocabulary.h"

using namespace core;

using namespace keytext;

namespace ktbc {

namespace kw = keytext::kw;

namespace {

using keytext::quote_text;

const Converter kConvert = {text_to_scan_codes, ascii_string_to_bin};

// A failed expectation is recorded but does not stop the function, which has to return a value;
// the caller then goes on with whatever image came out.
std::vector<uint8_t> compile_ok(const std::string& source) {
    const CompiledText c = compile_text(source, kConvert);
    EXPECT_EQ(c.errors, 0) << c.diagnostics << source;
    EXPECT_EQ(c.warnings, 0) << c.diagnostics;
    return c.image;
}

// Decompiles `img`, compiles the source again and expects the same bytes.
void expect_round_trip(const std::vector<uint8_t>& img, const std::string& what) {
    const Decompiled d = decompile(img, Match::kBytes, what);
    ASSERT_TRUE(d.ok) << what << ": " << d.error;
    EXPECT_EQ(compile_ok(d.source), img) << what << "\n" << d.source;
}

TEST(Decompiler, EveryExampleComesBackByteForByte) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(KTB_SOURCE_DIR "/examples")) {
        if (entry.path().extension() != ".kts") continue;
        // Opened in binary mode so that the source's bytes and line ends reach the compiler as
        // stored.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        expect_round_trip(compile_ok(text.str()), entry.path().filename().string());
        ++count;
    }
    // Without a minimum count, an empty examples directory would let the test pass with nothing
    // tried.
    EXPECT_GE(count, 9);
}

// What the generated corpus covered.
struct Coverage {
    // Each bit stands for one choice the generator made at least once. The corpus test checks
    // these sets at the end, so a change to the generator that stops producing some case makes the
    // test fail.
    std::bitset<8> mask_bits, value_bits, attributes;
    std::bitset<10> types;
    std::bitset<8> languages;
    std::bitset<3> interfaces;
    std::bitset<14> modules;
    std::bitset<5> speeds;
    std::bitset<4> rates;
    std::bitset<4> delays;
    std::bitset<6> blocks;
    std::bitset<5> content_kinds;  // text, raw bytes, characters, empty, make-only
    // Bit 0 is a pointer entry below the first record offset, which is a short entry; bit 1 is one
    // that points to a full record.
    std::bitset<2> short_entries;
};

class Corpus {
  public:
    explicit Corpus(unsigned seed) : rng_(seed) {}

    // Gives 0 to n - 1, so n must be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(int percent) { return pick(100) < percent; }
    uint8_t byte() { return static_cast<uint8_t>(pick(256)); }

    // A random table in the compiler's own form, with settings the language can state.
    void state(ImageState& s, Coverage& cov) {
        reset_image(s);
        s.type = pick(10);
        // Types 5 and 6 get the smaller capacity; a table that turns out too large is dropped by
        // the corpus test when it is laid out.
        s.capacity = s.type == 5 || s.type == 6 ? kSmallCapacity : kDefaultCapacity;
        cov.types.set(s.type);
        const int lang = pick(8), interface = pick(3);
        const uint8_t lock = chance(50) ? image::kConfigShiftLock : 0;
        cov.languages.set(lang);
        cov.interfaces.set(interface);
        // The language sits in the high four bits: language 3 without shift lock on interface 2
        // gives 32h. The state's own language and lock fields are set to match below.
        s.header[image::kConfig] = static_cast<uint8_t>(lang << 4 | lock | interface);
        s.language = static_cast<uint8_t>(lang);
        s.shift_lock = lock ? 1 : 0;
        if (interface == image::kInterfaceRS232 || chance(20))
            s.header[image::kSerialFormat] = 0x80 | byte();
        // Any byte will do here, which also brings in volumes that need a percentage above 100 and
        // durations of zero.
        for (int i = 0; i < 4; ++i) s.header[image::kSound + i] = byte();
        for (int n = 0; n < 2; ++n) {
            // Bit 80h stays clear and the value is kept within the mask, since a hot key outside
            // these bounds cannot be stated.
            const uint8_t mask = byte() & 0x7F;
            static constexpr uint8_t kScanCodes[] = {0x54, 0x58, 0x1E, 0x3B, 0x01, 0x45, 0x7F};
            uint8_t* hk = s.header.data() + image::kHotkeys + 3 * n;
            hk[0] = byte() & mask;
            hk[1] = mask;
            hk[2] = kScanCodes[pick(7)];
        }
        uint8_t* b1 = s.block(image::kBlockModel).data.data();
        b1[kModelByte] = static_cast<uint8_t>(s.type);
        b1[kDeviceModeLow] = byte();
        // The top bit is bit 8000h of the device mode, which has no statement.
        b1[kDeviceModeHigh] = byte() & 0x7F;
        const int speed = pick(5), rate = pick(4), delay = pick(4);
        cov.speeds.set(speed);
        cov.rates.set(rate);
        cov.delays.set(delay);
        // The make-only flag is added to the speed code in about 30 of 100 images, so both have to
        // survive in the shared byte.
        b1[kSlowOutputByte] = kw::kSpeedCodes[speed] | (chance(30) ? 0x80 : 0);
        // The delay index moves up by 5 bits: delay 3 adds 60h to the rate code.
        s.block(image::kBlockTypematic).data[0] =
            static_cast<uint8_t>(kw::kRateCodes[rate] | delay << 5);
        if (chance(40)) {
            // Builds the one form that PORT can write: 01h, rate, parity, data bits, stop bits,
            // 04h and then 13h or 11h.
            std::string p = "\x01" + std::string(kw::kPortBaudTexts[pick(7)]) + "," +
                            "EON"[pick(3)] + "," + "78"[pick(2)] + "," + "12"[pick(2)] + "\x04" +
                            (chance(50) ? "\x13" : "\x11");
            set_block(s, image::kBlockBarcodeParams, p, cov);
            // An init string is added only next to parameters, because alone it would be refused.
            // Its bytes run from 1 to 255 and so include quotes, carets and control characters.
            if (chance(60)) {
                std::string init;
                for (int i = 1 + pick(20); i > 0; --i) init += static_cast<char>(1 + pick(255));
                set_block(s, image::kBlockBarcodeInit, init, cov);
            }
        }
        if (chance(40)) {
            // The fixed start puts a backslash inside the string, where it is allowed. The random
            // rest runs from '!' to '~'.
            std::string bad = "Read error \\#";
            for (int i = pick(30); i > 0; --i) bad += static_cast<char>(' ' + 1 + pick(94));
            for (char& ch : bad)
                if (ch == '"') ch = '\'';
            // One more character keeps a backslash from standing last, where it could take the
            // closing quote.
            if (bad.back() == '\\') bad += '!';
            set_block(s, image::kBlockBadRead, bad, cov);
        }
        language = s.language;
        shift_lock = s.shift_lock;
        const int assigned = 5 + pick(40);
        for (int i = 0; i < assigned; ++i) {
            // About 15 of 100 draws take one of the 14 module keys, the others a matrix key. The
            // same key may be drawn more than once.
            const int key = chance(15) ? image::kFirstModuleKey + pick(14) : pick(128);
            if (key >= image::kFirstModuleKey) cov.modules.set(key - image::kFirstModuleKey);
            for (int r = 1 + pick(3); r > 0; --r) insert_record(s, key, record(cov));
        }
    }

    static void set_block(ImageState& s, int type, const std::string& data, Coverage& cov) {
        BlockBuffer& b = s.block(type);
        b.length = static_cast<uint8_t>(data.size());
        std::copy(data.begin(), data.end(), b.data.begin());
        // Block types count from 1 and coverage bits from 0.
        cov.blocks.set(type - 1);
    }

    LevelRecord record(Coverage& cov) {
        static constexpr image::Level kLevels[] = {image::kLevelNormal, image::kLevelShifted,
                                                   image::kLevelCtrled, image::kLevelAlted,
                                                   image::kLevelStandard};
        LevelRecord r;
        // The named levels get more than half of the draws; the others take any mask, with the
        // value kept inside it.
        if (chance(60)) {
            const image::Level l = kLevels[pick(5)];
            r.mask = l.mask;
            r.value = l.value;
        } else {
            r.mask = byte();
            r.value = byte() & r.mask;
        }
        r.attributes = byte() & 0x3F;
        if (chance(20)) r.attributes = image::kShortEntryAttributes | (chance(20) ? 0x04 : 0);
        // The characters attribute is set together with no-restore, because signs cannot state it
        // alone.
        if (chance(15)) r.attributes |= image::kAttrCharacters | image::kAttrNoRestore;
        for (int bit = 0; bit < 8; ++bit) {
            if (r.mask & 1 << bit) cov.mask_bits.set(bit);
            if (r.value & 1 << bit) cov.value_bits.set(bit);
            if (r.attributes & 1 << bit) cov.attributes.set(bit);
        }
        // Zero gives an empty record. Otherwise the characters attribute decides first, then 1 to
        // 3 give raw bytes and 4 to 9 converted text.
        const int kind = pick(10);
        if (kind == 0) {
            cov.content_kinds.set(3);
        } else if (r.attributes & image::kAttrCharacters) {
            cov.content_kinds.set(2);
            // The sum stays within 1 to 255: contents end at a zero byte, so none may occur
            // inside.
            for (int i = 1 + pick(30); i > 0; --i) r.content.push_back(1 + byte() % 255);
        } else if (kind < 4) {
            cov.content_kinds.set(1);
            for (int i = 1 + pick(30); i > 0; --i) r.content.push_back(1 + byte() % 255);
        } else {
            cov.content_kinds.set(0);
            r.content = converted_text(r);
            if (r.attributes & image::kAttrMakeBreak) cov.content_kinds.set(4);
        }
        return r;
    }

    std::vector<uint8_t> converted_text(const LevelRecord& r) {
        // Chosen for quoting trouble: quotes, single and double backslashes, lone and escaped
        // braces, named keys, characters from the upper half of the code page and the comment
        // sign.
        static const std::vector<std::string> kWords = {
            "a",        "Hello",   "x Y z",     "\"",      "\\",      "\\\\",
            "{",        "\\{",     "}",         "+",       "{F1}",    "{ENTER}",
            "{CTRL+c}", "{SHIFT}", "{ALT65}",   "{\\x1E}", "{PAUSE}", "{Delay}",
            "{N5}",     "\x82",    "\x81",      "@",       "~",       "'",
            "^",        "`",       "{ALTGR+q}", "1,2;3",   "!",       "{LWIN}"};
        std::string text;
        for (int i = 1 + pick(4); i > 0; --i) text += kWords[pick(static_cast<int>(kWords.size()))];
        std::array<uint8_t, 480> out{};
        // The modifiers that the level already holds down are passed as the starting state. The
        // mask 7Eh leaves out the lowest and highest bits of the level.
        text_to_scan_codes(out.data(), text, static_cast<int>(out.size()), r.value & r.mask & 0x7E,
                           (r.attributes & image::kAttrMakeBreak) != 0);
        // The conversion ends its result with a zero, so the content is what comes before it.
        std::vector<uint8_t> content(
            out.begin(), out.begin() + ::strnlen(reinterpret_cast<char*>(out.data()), out.size()));
        if (content.size() > 120) content.resize(120);
        return content;
    }

  private:
    std::mt19937 rng_;
};

TEST(Decompiler, GeneratedCorpusComesBackByteForByte) {
    Coverage cov;
    // A fixed seed gives the same corpus on each run with the same standard library, so a failing
    // image number can be found again.
    Corpus gen(20261222);
    int images = 0;
    while (images < 1200) {
        ImageState s;
        gen.state(s, cov);
        std::vector<uint8_t> img;
        // A table that cannot be laid out is drawn again and does not count towards the 1200.
        if (!layout_image(s, img)) continue;
        for (int k = 0; k < image::kKeyCount; ++k) {
            const uint16_t e = image::get16(img.data() + image::kKeyTable + 2 * k);
            // Zero means an unassigned key and covers nothing.
            if (e != 0) cov.short_entries.set(e < image::kFirstRecordOffset ? 0 : 1);
        }
        expect_round_trip(img, "image " + std::to_string(images));
        // A damaged copy is either refused or comes back as it is.
        std::vector<uint8_t> damaged = img;
        // Flips one to three random bits, which may hit the header, the pointers, the blocks or
        // the records.
        for (int i = 1 + gen.pick(3); i > 0; --i)
            damaged[gen.pick(static_cast<int>(damaged.size()))] ^= 1 << gen.pick(8);
        const Decompiled d = decompile(damaged, Match::kBytes, "damaged");
        if (d.ok) {
            EXPECT_EQ(compile_ok(d.source), damaged) << d.source;
        }
        // Stops at the first bad image, whose message holds its source, instead of repeating the
        // failure for the rest.
        if (HasFailure()) break;
        ++images;
    }
    EXPECT_TRUE(cov.mask_bits.all() && cov.value_bits.all()) << cov.mask_bits << cov.value_bits;
    // Attribute bits 0 to 6 must all occur. Bit 80h is never drawn, because no sign states it.
    EXPECT_EQ(cov.attributes.to_ulong(), 0x7Fu);
    EXPECT_TRUE(cov.types.all() && cov.languages.all() && cov.interfaces.all());
    EXPECT_TRUE(cov.modules.all() && cov.speeds.all() && cov.rates.all() && cov.delays.all());
    // Bits 2 to 4 are block types 3 to 5, the ones that set_block() fills.
    EXPECT_EQ(cov.blocks.to_ulong(), 0b11100u);  // 1 and 2 are always written
    EXPECT_TRUE(cov.content_kinds.all() && cov.short_entries.all());
}

// A small table whose key A01 has one record at offset 317 (after blocks 1 and 2).
std::vector<uint8_t> base_image() {
    return compile_ok("TYPE BIRCH\nA01/K: \"ab\"\n");
}
// Must match the layout of base_image(): the cases below add the record's field offsets to it.
constexpr int kRecord = 317;

TEST(Decompiler, RefusesWhatTheLanguageCannotState) {
    // Each case writes `value` at `offset` of a fresh base image and expects `reason` somewhere in
    // the error text.
    struct Case {
        const char* what;
        int offset;
        uint8_t value;
        const char* reason;
    };
    const Case cases[] = {
        {"model not stated", 308, 0xFF, "no keyboard type"},
        {"interface type 3", image::kConfig, 0x03, "interface type 3"},
        {"serial format without bit 80h", image::kSerialFormat, 0x12, "serial data format"},
        {"hot key on Shift's make code", image::kHotkeys + 5, 0x2A, "hot key 1"},
        {"value bit outside the mask", image::kHotkeys, 0x10, "hot key 0"},
        {"no fat-finger alarm", 310, 0x80, "8000h"},
        {"slow-output speed 01h", 311, 0x01, "slow-output speed 01h"},
        {"typematic rate 0Dh", 316, 0x2D, "typematic byte 2Dh"},
        {"attribute 80h", kRecord + image::kRecordAttributes, 0x81, "cannot be stated with signs"},
        {"characters without no-restore", kRecord + image::kRecordAttributes, 0x40,
         "cannot be stated with signs"},
        {"level value outside its mask", kRecord + image::kRecordValue, 0x02,
         "cannot be stated with signs"},
        // A01: standard key with 1E 9E in a full record, which ktbc writes as a short entry.
        {"standard key in a full record", kRecord + image::kRecordContent + 2, 0x00,
         "pointer entry of key A01"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> img = base_image();
        img[c.offset] = c.value;
        // The last case needs more than one byte. The content of "ab" is cut after 1E 9E, then the
        // mask and attributes are made those of a short entry. The table can be stated, but the
        // compiled image has no full record, so the first difference is A01's pointer entry.
        if (c.offset == kRecord + image::kRecordContent + 2) {
            img[kRecord + image::kRecordMask] = 0;
            img[kRecord + image::kRecordAttributes] = image::kShortEntryAttributes;
        }
        const Decompiled d = decompile(img, Match::kBytes, c.what);
        EXPECT_FALSE(d.ok) << c.what << "\n" << d.source;
        EXPECT_NE(d.error.find(c.reason), std::string::npos) << c.what << ": " << d.error;
    }

    std::vector<uint8_t> longer = base_image();
    // The extra byte leaves the stored size one short of the real length, which is reported before
    // any comparison of bytes.
    longer.push_back(0);
    EXPECT_NE(decompile(longer, Match::kBytes, "").error.find("size field"), std::string::npos);

    // 240 bytes that no text gives fit one source line as raw bytes.
    ImageState s;
    reset_image(s);
    LevelRecord r{0x00, 0x80, 0x00, {}};
    // The values run from A1h to B0h and repeat 15 times.
    for (int i = 0; i < 240; ++i) r.content.push_back(static_cast<uint8_t>(0xA1 + i % 16));
    insert_record(s, 0, r);
    std::vector<uint8_t> full;
    ASSERT_TRUE(layout_image(s, full));
    EXPECT_TRUE(decompile(full, Match::kBytes, "").ok);
}

// A hot key without a scan code is a hot key line without key strings.
TEST(Decompiler, HotKeyWithoutScanCode) {
    std::vector<uint8_t> img = base_image();
    // Offset 2 of a hot key is its scan code; the value and mask keep their defaults, which give
    // the sign -C.
    img[image::kHotkeys + 2] = 0x00;
    expect_round_trip(img, "hot key without scan code");
    // The line ends on both sides of the pattern make sure that nothing, not even a space, follows
    // the colon.
    EXPECT_NE(decompile(img, Match::kBytes, "").source.find("\nHOTKEY0 -C:\n"), std::string::npos);
}

// The editor lays records out before the blocks: not the compiler's bytes, but the same table.
TEST(Decompiler, EditorImagesComeBackAsTheSameTable) {
    // The editor's table and settings are shared by the whole test program, so the test starts by
    // clearing what others may have left.
    clear_table();
    reset_settings();
    const uint8_t a[] = {0x1E, 0x9E}, enter[] = {0xE0, 0x1C};
    key_assignments[0] = make_record(0x8E, 0x00, 0x03, a);
    key_assignments[0]->next = make_record(0x00, 0x00, 0x19, a);
    key_assignments[5] = make_record(0x00, 0x00, 0x1B, enter);
    language = 1;
    shift_lock = 1;
    default_repeat = 0x0C;
    std::vector<uint8_t> img(image::kMaxImageSize);
    // build_image returns the length it used, and the buffer is cut to it so that the image agrees
    // with its size field.
    img.resize(build_image(img));

    const Decompiled bytes = decompile(img, Match::kBytes, "editor");
    EXPECT_FALSE(bytes.ok);
    EXPECT_NE(bytes.error.find("editor"), std::string::npos) << bytes.error;
    // The hint appears only when the source already gives the same table, so this also checks that
    // comparison.
    EXPECT_NE(bytes.error.find("--same-table"), std::string::npos) << bytes.error;

    const Decompiled same = decompile(img, Match::kTable, "editor");
    ASSERT_TRUE(same.ok) << same.error;
    // The bytes differ by design, so the two images are compared as the reader loads them.
    EXPECT_TRUE(table::read_snapshot(compile_ok(same.source)) == table::read_snapshot(img));

    // An ASCII convert table has no statement.
    clear_table();
    reset_settings();
    ascii_conversion_string[0] = 'a';
    ascii_conversion_string[1] = 1;
    ascii_conversion_string[2] = 0x1E;
    // The earlier resize shortened the buffer, so it is brought back to full size and zeroed
    // before the next build.
    img.assign(image::kMaxImageSize, 0);
    img.resize(build_image(img));
    reset_settings();
    EXPECT_NE(decompile(img, Match::kTable, "").error.find("ASCII convert table"),
              std::string::npos);
}

// Texts that a quoted string cannot hold as they are still arrive unchanged.
TEST(Decompiler, QuotedTextsArriveUnchanged) {
    for (std::string_view text :
         {"plain", "a\"b", "\\", "ends in \\", "\\\"", "tab\there", "{{", "!not a comment"}) {
        // /C makes the compiler store the text as characters, so the record can be compared with
        // the text directly and not with scan codes.
        const std::string line = "A01/C: " + quote_text(text) + "\n";
        const std::vector<uint8_t> img = compile_ok(line);
        const table::Snapshot s = table::read_snapshot(img);
        // An assertion, because the lines below read the first record.
        ASSERT_EQ(s.keys[0].size(), 1u) << line;
        std::vector<uint8_t> want;
        std::array<uint8_t, 480> out{};
        // The expected bytes come from converting the bare text, without quoting or compiling. Any
        // difference therefore arose in quote_text or in reading the line.
        ascii_string_to_bin(out.data(), text, static_cast<int>(out.size()));
        EXPECT_EQ(std::string(s.keys[0][0].content.begin(), s.keys[0][0].content.end()),
                  std::string(reinterpret_cast<char*>(out.data())))
            << line;
    }
}

}  // namespace
}  // namespace ktbc
