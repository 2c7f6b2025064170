// The listing text: record signs and lines, cutting long lines, and the setup header.
#include "keytext/listing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "keytext/record_source.h"

using namespace core;

namespace {

using keytext::record_line;

Chain record(uint8_t mask, uint8_t value, uint8_t attributes, std::vector<uint8_t> content) {
    return make_record(mask, value, attributes, content);
}

class ListingTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_settings(); }
};

TEST_F(ListingTest, RecordLinesShowSignsAndContent) {
    struct Case {
        uint8_t mask, value, attributes;
        std::vector<uint8_t> content;
        int mode;
        const char* line;
    } cases[] = {
        // Standard key: key state untested, /S for click, repeat and make/break, /R stays.
        {0x00, 0x00, 0x1B, {0x1E}, 0, "A01+K/S/R: \"a\""},
        {0x8E, 0x00, 0x03, {0x1E, 0x9E}, 0, "A01-S-C-A/K/A: \"a\""},
        {0x8E, 0x02, 0x00, {0x1E, 0x9E}, 0, "A01+S-C-A: \"A\""},
        {0x80, 0x80, 0x04, {0x1E, 0x9E}, 0, "A01-K/P: \"a\""},
        // Without the no-restore bit, or on a tested key state, /S would read back changed.
        {0x00, 0x00, 0x0B, {0x1E}, 0, "A01+K/K/A/M: \"a\""},
        {0x80, 0x00, 0x1B, {0x1E}, 0, "A01/K/A/M/R: \"a\""},
        // The LED and lock levels.
        {0xF1, 0x51, 0x00, {0x1E, 0x9E}, 1, "A01+L+SL-NL+CL: %1EH %9EH"},
        // Attribute 80h has no sign.
        {0x8E, 0x00, 0xA0, {0x1E, 0x9E}, 0, "A01-S-C-A/L: \"a\""},
        // A double quote is escaped; input mode 1 writes every byte raw.
        {0x8E, 0x02, 0x00, {0x28, 0xA8}, 0, "A01+S-C-A: \"\\\"\""},
        {0x8E, 0x00, 0x00, {0x1E, 0x9E}, 1, "A01-S-C-A: %1EH %9EH"},
        // Bytes no text gives back on a Shift level, and Ctrl c as make codes only.
        {0x8E,
         0x02,
         0x00,
         {0x1E, 0x9E, 0x39, 0xB9, 0x30, 0xB0},
         0,
         "A01+S-C-A: \"A\" %39H %B9H \"b\""},
        {0x8E, 0x00, 0x08, {0x1D, 0x2E}, 0, "A01-S-C-A/M: \"{CTRL}C\""},
        // Characters: a backslash before a quote or at the end goes outside the quotes.
        {0x8E, 0x00, 0x50, {'a', '"', 'b'}, 2, "A01-S-C-A/R/C: \"a\\\"b\""},
        {0x8E, 0x00, 0x50, {'a', '\\'}, 2, "A01-S-C-A/R/C: \"a\" #92"},
        // Two backslashes read back as themselves.
        {0x8E, 0x00, 0x50, {'\\', '\\', '"'}, 0, "A01-S-C-A/R/C: \"\\\\\\\"\""},
    };
    for (const Case& c : cases) {
        const Chain r = record(c.mask, c.value, c.attributes, c.content);
        EXPECT_EQ(record_line("A01", *r, c.mode), c.line) << c.line;
    }
    const Chain r = record(0x8E, 0, 0, {});
    EXPECT_EQ(record_line("M1H", *r, 0), "M1H-S-C-A:");
}

// What the signs cannot state, what no line holds, and the count of both.
TEST_F(ListingTest, KtsListingCommentsWhatItCannotState) {
    key_assignments[0] = record(0x8E, 0x00, 0x41, {'a'});  // ASCII without attribute 10h
    chain_enqueue(key_assignments[1],
                  record(0x0E, 0x82, 0x00, {0x1E, 0x9E}));  // value outside mask
    std::vector<uint8_t> raw;
    for (int i = 0; i < 60; ++i) raw.push_back(static_cast<uint8_t>(0x80 | (i % 0x50)));
    chain_enqueue(key_assignments[2], record(0x8E, 0x00, 0x00, raw));  // 60 raw bytes fit one line
    std::vector<uint8_t> full;                                         // 240 bytes fit as text
    for (int i = 0; i < 120; ++i) full.insert(full.end(), {0x1E, 0x9E});
    chain_enqueue(key_assignments[3], record(0x8E, 0x00, 0x00, full));
    const keytext::KtsListing l = keytext::kts_listing("T", 0);
    EXPECT_NE(l.text.find("! not listed exactly: A01: ASCII content without attribute 10h; /C "
                          "brings it back with it\nA01-S-C-A/K/C: \"a\"\n"),
              std::string::npos)
        << l.text;
    EXPECT_NE(l.text.find("! not listed exactly: A02: level value 82h has bits outside mask "
                          "0Eh"),
              std::string::npos);
    EXPECT_NE(l.text.find("\nA03-S-C-A: %80H %81H"), std::string::npos);
    EXPECT_NE(l.text.find("\nA04-S-C-A: \"" + std::string(120, 'a') + "\"\n"), std::string::npos);
    EXPECT_EQ(l.inexact, 2);
    EXPECT_EQ(keytext::inexact_note(l.inexact),
              "2 records or settings could not be listed exactly (see the ! comments)");
    EXPECT_EQ(keytext::inexact_note(0), "");
}

// A content of 240 bytes as raw bytes is one line the compiler reads whole.
TEST_F(ListingTest, FullContentsAreOneLine) {
    const Chain r = record(0x8E, 0, 0, std::vector<uint8_t>(240, 0x1E));
    const std::string line = record_line("A01", *r, 1);
    std::string want = "A01-S-C-A: %1EH";
    for (int i = 1; i < 240; ++i) want += " %1EH";
    EXPECT_EQ(line, want);
    EXPECT_LE(keytext::stored_length(line), keytext::kSourceLineChars);
}

TEST_F(ListingTest, SetupHeaderStatesEverySetting) {
    language = 1;    // GR
    shift_lock = 0;  // not GR's usual lock
    matrix_size = 7;
    interface = {2, 0xCA};  // RS232, 9600 baud, even parity, 7 data bits, CTS
    sound_parameter = {0x55, 0x02, 0xFF, 0x14};
    hotkey = {0x04, 0x04, 0x58, 0x02, 0x06, 0x1E};
    default_device_mode = 0x08BE;
    slow_output_speed = 0x80;  // make codes only at the default speed
    default_repeat = 0x2C;
    const char init[] =
        "\x01"
        "19200,N,8,1"
        "\x04\x13";
    std::memcpy(barcode_params_string.data(), init, sizeof init);
    std::memcpy(barcode_init_string.data(), "A^\"\x1b", 5);
    std::memcpy(msr_bad_read_string.data(), "Error \\#", 9);
    int lines = 0;
    EXPECT_EQ(keytext::setup_header("TABLE.KTB", lines),
              "! TABLE.KTB\n"
              "!\n"
              "! Keyboard setup:\n"
              "!\n"
              "LANGUAGE GR,C\n"
              "TYPE HAZELNUT\n"
              "INTERFACE COM:9600,E,7,H\n"
              "! SOUND 33,40,100,400 with click volume 55h: the compiler's default\n"
              "HOTKEY0 +C: \"{Ctrl+F12}\"\n"
              "HOTKEY1 +S-C: \"A\"\n"
              "MODE +MSR, +BCR, +FCR, +KL, +BA1, +MCO, +IEK \n"
              "\n"
              "RATE  10,500,DEFAULT\n"
              "Port 19200,N,8,1,NRTS,\"A\\x5E\\x22\\x1B\" \n"
              "MSR N1, NSE, \"Error \\#\"\n"
              "\n"
              "!\n"
              "! Key assignment:\n"
              "!\n");
    EXPECT_EQ(lines, 19);
}

TEST_F(ListingTest, SetupHeaderVariants) {
    struct Case {
        uint8_t interface_type, format, typematic;
        uint16_t slow, device_mode;
        const char* expected;  // a line the header holds
        int lines;
    } cases[] = {
        {0, 0, 0x2C, 0x00, 0x00BF, "INTERFACE AT\n", 19},
        {1, 0, 0x2C, 0x00, 0x00BF, "INTERFACE PC\n", 19},
        {2, 0xF2, 0x2C, 0x00, 0x00BF, "INTERFACE COM:9600,O,8,1\n", 19},
        {2, 0x87, 0x2C, 0x00, 0x00BF, "INTERFACE COM:300,N,7,1\n", 19},
        {5, 0, 0x2C, 0x00, 0x00BF, "! not listed exactly: interface type 5", 19},
        // The serial format stays with the AT interface.
        {0, 0xCA, 0x2C, 0x00, 0x00BF, "INTERFACE COM:9600,E,7,H\nINTERFACE AT\n", 21},
        {0, 0, 0x2D, 0x00, 0x00BF, "exactly: typematic rate 0Dh", 20},
        {0, 0, 0x2C, 0x00, 0x86BF, " -EF, -EC, +IEK \n", 20},
        {0, 0, 0x00, 0x20, 0x00BF, "RATE  30,250,FAST\n", 19},
        {0, 0, 0x7F, 0x3F, 0x00BF, "RATE   2,1000,VERY SLOW\n", 19},
        {0, 0, 0x24, 0x24, 0x00BF, "RATE  20,500,MEDIUM\n", 19},
        {0, 0, 0x0C, 0xAC, 0x00BF, "RATE  10,250,SLOW\n", 19},
        {0, 0, 0x2C, 0x00, 0x4140, "MODE -MSR, -BCR, -FCR, -KL, +BA2, -MCO, -IEK \n", 19},
        {0, 0, 0x2C, 0x00, 0x0040, "MODE -MSR, -BCR, -FCR, -KL, +BA0,", 19},
        {0, 0, 0x2C, 0x00, 0x3000, "MSR NA, N1, N2, N3, LRC, M3, \"\"\n", 19},
    };
    for (const Case& c : cases) {
        reset_settings();
        interface = {c.interface_type, c.format};
        default_repeat = c.typematic;
        slow_output_speed = c.slow;
        default_device_mode = c.device_mode;
        int lines = 0;
        const std::string header = keytext::setup_header("X", lines);
        EXPECT_NE(header.find(c.expected), std::string::npos) << c.expected << "\n" << header;
        EXPECT_EQ(lines, c.lines) << c.expected;
        EXPECT_EQ(header.find("INTERFACE") == std::string::npos, c.interface_type > 2);
    }
}

}  // namespace
