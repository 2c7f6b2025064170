#include "emulator/keyboard.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "emulator/server.h"

namespace emulator {
namespace {

// Sends `in` byte by byte and returns everything the keyboard answered.
std::string talk(Keyboard& kb, std::string_view in) {
    for (char c : in) kb.receive(static_cast<uint8_t>(c));
    while (kb.produce(4096) > 0) {
    }
    std::string out;
    for (const Keyboard::Out& o : kb.output()) out.push_back(static_cast<char>(o.byte));
    kb.output().clear();
    return out;
}

TEST(Keyboard, AnswersAsAKeyboardAndAsAProgrammableOne) {
    Config cfg;
    cfg.firmware = 0x1234;
    cfg.model = 0x56;
    Keyboard kb(cfg);
    struct Case {
        const char* in;
        std::string out;
    };
    const Case cases[] = {
        {"\xEE", "\xEE"},          // echo: no acknowledgement
        {"PC", "\xFE\xFE"},        // letters are no commands
        {"\xF2", "\xFA\xAB\x83"},  // keyboard identification
        {"\xF3\x20", "\xFA\xFA"},  // typematic rate and its parameter
        {"\xED\x07", "\xFA\xFA"},  // an LED command that carries nothing
        {"\xEF\x0E"
         "00000202",
         std::string(10, '\xFA') + "\x02\x03\x04\x05\x06\x07"},
        {"\xED\x10\xED\x20", "\xFA\xFA\xFA\xFA\xAF"},  // LED open: answered after the ack
        {"\xF4", "\xFA"},
    };
    for (const Case& c : cases) EXPECT_EQ(talk(kb, c.in), c.out) << c.in;

    Config plain;
    plain.programmable = false;
    Keyboard ordinary(plain);
    EXPECT_EQ(talk(ordinary, "\xED\x10\xED\x20"), "\xFA\xFA\xFA\xFA");
    EXPECT_EQ(talk(ordinary, "\xEF\x02"), "\xFE\xFE");
}

TEST(Keyboard, DownloadKeepsTheHeaderSumAndUploadsReturnIt) {
    Keyboard kb(Config{});
    // Image bytes 4..9: 12 34 00 0A 56 78 (size 10 at offset 6), over the LED carrier for one.
    EXPECT_EQ(talk(kb,
                   "\xEF\x02"
                   "1234000A"),
              std::string(10, '\xFA'));
    EXPECT_EQ(talk(kb,
                   "\xED\x15\xED\x23"
                   "678@"),
              std::string(8, '\xFA'));
    const auto& e = kb.eeprom();
    EXPECT_EQ(e[4], 0x12);
    EXPECT_EQ(e[8], 0x56);
    EXPECT_EQ(e[10], 0xFF);  // erased behind the table
    uint16_t sum = 0;
    for (size_t i = 4; i < e.size(); ++i) sum = static_cast<uint16_t>(sum + e[i]);
    EXPECT_EQ(e[2] << 8 | e[3], sum);
    EXPECT_TRUE(kb.changed);

    // Upload table: bytes 4 to size-1 as make codes, then ECh.
    EXPECT_EQ(talk(kb, "\x01"),
              std::string("\xFA\x02\x03\x04\x05\x0B\x0B\x0B\x1E\x06\x07\x08\x09\xEC"));
    // Upload EEPROM: the whole EEPROM, header first.
    const std::string all = talk(kb, "\x06");
    EXPECT_EQ(all.size(), 1 + 2 * e.size() + 1);

    // A download cut short by close leaves the table as it was.
    EXPECT_EQ(talk(kb,
                   "\x02"
                   "FF\xF4"),
              std::string(4, '\xFA'));
    EXPECT_EQ(kb.eeprom()[4], 0x12);
    // No room for more than the EEPROM holds.
    Config small;
    small.capacity = 304;
    Keyboard tiny(small);
    talk(tiny, "\x02");
    EXPECT_EQ(talk(tiny, std::string(600, '0')), std::string(600, '\xFA'));
    EXPECT_EQ(talk(tiny, "00"), "\xFE\xFE");
    // An empty download leaves an erased table.
    EXPECT_EQ(talk(kb, "\x02@"), "\xFA\xFA");
    EXPECT_EQ(kb.eeprom()[4], 0xFF);
}

TEST(Keyboard, ImagesAndKeptEeproms) {
    Keyboard kb(Config{});
    EXPECT_FALSE(kb.load_image("Halx1234"));
    EXPECT_FALSE(kb.load_image(std::string(9000, 'x').replace(0, 4, "Halv")));
    ASSERT_TRUE(kb.load_image(std::string("Halv\x01\x02\x03\x04", 8)));
    EXPECT_EQ(kb.eeprom()[7], 0x04);
    EXPECT_FALSE(kb.load_eeprom("short"));
    const std::string copy(kb.eeprom().begin(), kb.eeprom().end());
    Keyboard other(Config{});
    EXPECT_TRUE(other.load_eeprom(copy));
    EXPECT_EQ(other.eeprom(), kb.eeprom());
}

TEST(Keyboard, FormatsAndFaults) {
    platform::vline::Settings f;
    ASSERT_TRUE(parse_format("300,n", f));
    EXPECT_EQ(f, (platform::vline::Settings{300, 'N', 8, 1}));
    for (const char* bad : {"0", "9600,X", "9600,N,9", "9600,N,8,3", "abc", "9600,N,8,1,1"})
        EXPECT_FALSE(parse_format(bad, f)) << bad;
    Config cfg;
    EXPECT_TRUE(Keyboard(cfg).accepts({9600, 'O', 8, 1}));
    EXPECT_FALSE(Keyboard(cfg).accepts({9600, 'E', 8, 1}));

    cfg.faults.line_error_every = 2;
    cfg.faults.garble_every = 2;
    Keyboard kb(cfg);
    kb.receive(0xF4);
    kb.receive(0x0E);
    for (char c : std::string("00000202")) kb.receive(static_cast<uint8_t>(c));
    ASSERT_GE(kb.output().size(), 16u);
    EXPECT_FALSE(kb.output()[0].error);
    EXPECT_TRUE(kb.output()[1].error);
    EXPECT_EQ(kb.output()[11].byte, 0x1F);  // the second digit is garbled
}

// A kept EEPROM that cannot be saved (here past the file size limit, in a child that alone
// gets it) leaves the old file and no temporary file; KBEMU is not killed.
TEST(Keyboard, FailedEepromSaveKeepsTheOldFile) {
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/ktb_kbemu_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl, file = dir / "eeprom";
    std::ofstream(file) << "old";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const rlimit limit{1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(save_eeprom(Keyboard(Config{}), file.string()) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);
    ASSERT_TRUE(save_eeprom(Keyboard(Config{}), file.string()));
    EXPECT_EQ(fs::file_size(file), 8192u);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace emulator
