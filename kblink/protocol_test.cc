#include <cstring>
#include <vector>

#include "testing/link_fixture.h"

namespace kblink::testing {
namespace {

TEST(Encoders, HexCharactersAndMakeCodes) {
    const uint8_t bytes[] = {0x00, 0xFF, 0x5A};
    uint8_t chars[7];
    bin2scan(bytes, chars, 3);
    EXPECT_EQ(std::string(chars, chars + 7), "00FF5A@");

    const uint8_t codes[] = {0x0B, 0x02, 0x30, 0x2E};
    uint8_t out[2];
    scan2bin(codes, out, 2);
    EXPECT_EQ(out[0], 0x01);
    EXPECT_EQ(out[1], 0xBC);
    const uint8_t bad[] = {0x1F, 0x21};  // a non-digit counts as 0
    scan2bin(bad, out, 1);
    EXPECT_EQ(out[0], 0x0F);

    EXPECT_EQ(scan2num(0x0B), 0);
    EXPECT_EQ(scan2num(0x1E), 10);
    EXPECT_EQ(scan2num(0x1F), 0x20);
    EXPECT_EQ(make_code_char(0x21), 'F');
    EXPECT_EQ(make_code_char(0xEC), 0);

    // 01 02 03 sum to 06: checksum FAh, sent as "FA" then 3Fh.
    EXPECT_EQ(transport_checksum(0x06), 0xFA);
    EXPECT_EQ(hex_char(0xFA >> 4), 0x46);
    EXPECT_EQ(hex_char(0xFA), 0x41);
    EXPECT_EQ(transport_checksum(0x00), 0x00);
}

// An image of `size` bytes whose bytes 6-7 hold its size.
std::vector<uint8_t> image(size_t size) {
    std::vector<uint8_t> img(size);
    for (size_t i = 0; i < size; ++i) img[i] = static_cast<uint8_t>(i * 7 + 3);
    img[0] = 'H', img[1] = 'a', img[2] = 'l', img[3] = 'v';
    img[6] = static_cast<uint8_t>(size >> 8);
    img[7] = static_cast<uint8_t>(size);
    return img;
}

class Exchanges : public LinkTest {
  protected:
    emulator::Config cfg;
    std::unique_ptr<emulator::Keyboard> kb;
    void keyboard() {
        kb = std::make_unique<emulator::Keyboard>(cfg);
        use_keyboard(*kb);
    }
    // The editor's Write keytable: bytes 4.. as characters; true when all were acknowledged.
    bool editor_write(const std::vector<uint8_t>& img) {
        const size_t n = img.size() - 4;
        std::vector<uint8_t> chars(2 * n + 1);
        bin2scan(img.data() + 4, chars.data(), n);
        return download(chars.data(), static_cast<int>(chars.size())) ==
               static_cast<int>(chars.size());
    }
    // The editor's Read keytable: the whole EEPROM with the image's offsets.
    std::vector<uint8_t> editor_read(int* codes = nullptr) {
        std::vector<uint8_t> buf(16386);
        const int n = upload(buf.data(), 16385);
        if (codes) *codes = n;
        std::vector<uint8_t> bytes(static_cast<size_t>(n / 2));
        scan2bin(buf.data(), bytes.data(), bytes.size());
        return bytes;
    }
};

struct Route {
    const char* name;
    int interface;  // 0 cable, 1 COM1
    uint8_t msdos;  // 0: LED carrier on the cable
};
void PrintTo(const Route& c, std::ostream* os) {
    *os << c.name;
}

class EditorRoutes : public Exchanges, public ::testing::WithParamInterface<Route> {};

TEST_P(EditorRoutes, DownloadThenUploadReturnsTheImageAndIdentifies) {
    cfg.firmware = 0x1234;
    cfg.model = 0x56;
    keyboard();
    use_interface.interface = static_cast<uint8_t>(GetParam().interface);
    com_parameter_string = GetParam().interface ? "COM1:9600,O,8,1" : "";
    msdos_mode = GetParam().msdos;

    const auto img = image(8192);
    ASSERT_TRUE(editor_write(img));
    EXPECT_EQ(out.marks, 35);
    EXPECT_EQ(out.discards, 2 * 8188 + 1);
    EXPECT_EQ(kb->downloads(), 1);
    EXPECT_TRUE(std::equal(img.begin() + 4, img.end(), kb->eeprom().begin() + 4));

    int codes = 0;
    const auto back = editor_read(&codes);
    EXPECT_EQ(codes, 16385);  // 8192 bytes and ECh
    ASSERT_EQ(back.size(), 8192u);
    EXPECT_TRUE(std::equal(img.begin() + 4, img.end(), back.begin() + 4));

    // Upload table: bytes 4 to the size; upload EEPROM: the whole EEPROM with its header.
    const auto table = upload_bytes(raw_upload(kUploadTable));
    ASSERT_EQ(table.size(), 8188u);
    EXPECT_TRUE(std::equal(img.begin() + 4, img.end(), table.begin()));
    const auto eeprom = upload_bytes(raw_upload(kUploadEeprom));
    ASSERT_EQ(eeprom.size(), 8192u);
    EXPECT_TRUE(std::equal(img.begin() + 4, img.end(), eeprom.begin() + 4));
    EXPECT_EQ(eeprom[2], kb->eeprom()[2]);

    EXPECT_EQ(read_kb_id(), 0x1234);
    // Nothing stays installed between exchanges.
    EXPECT_FALSE(serial_open());
    EXPECT_EQ(clear_kb_buffer(0), 0);
}

INSTANTIATE_TEST_SUITE_P(Carriers, EditorRoutes,
                         ::testing::Values(Route{"cable_plain", 0, 1}, Route{"cable_led", 0, 0},
                                           Route{"serial", 1, 1}, Route{"serial_windows", 1, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Exchanges, InsideWindowsTheCableGoesWithoutOpenOrCapture) {
    keyboard();
    msdos_mode = 0;
    const uint8_t chars[] = {'0', '1', 0x40};
    ASSERT_EQ(download(chars, 3), 3);
    // 02h as ED 12 ED 20 first; no EFh anywhere.
    EXPECT_EQ(transcript.substr(0, 4), "\xED\x12\xED\x20");
    EXPECT_EQ(transcript.find('\xEF'), std::string::npos);
    EXPECT_EQ(transcript.size(), 16u);
}

TEST_F(Exchanges, PlainDownloadTranscript) {
    keyboard();
    const uint8_t chars[] = {'0', 'A', 0x40};
    ASSERT_EQ(download(chars, 3), 3);
    EXPECT_EQ(transcript,
              "\xEF\x02"
              "0A@");
}

TEST_F(Exchanges, NoKeyboardCostsThreeTimesFourSecondsOnTheCable) {
    auto fake = use_fake();  // never answers
    const uint8_t chars[] = {'0', 0x40};
    const int64_t t = elapsed([&] { EXPECT_EQ(download(chars, 2), 0); });
    // Open fails after 3 x 4 s, then close is tried 3 x 4 s.
    EXPECT_EQ(t, 24'000'000);
    EXPECT_EQ(fake->written, "\xEF\xEF\xEF\xF4\xF4\xF4");
    EXPECT_EQ(read_kb_id(), 0);
}

TEST_F(Exchanges, IdentificationWithoutKeyboardEndsAtOnceOrWhenTheUserStopsIt) {
    // No cable device: nothing to ask, no time spent.
    use_fake(true);
    EXPECT_EQ(elapsed([&] { EXPECT_EQ(read_kb_id(), 0); }), 0);

    // A keyboard that never answers, and a key typed: each byte goes out once, close included.
    auto fake = use_fake();
    out.stop = true;
    EXPECT_EQ(elapsed([&] { EXPECT_EQ(read_kb_id(), 0); }), 0);
    EXPECT_EQ(fake->written, "\xEF\x0E\xF4");
}

TEST_F(Exchanges, DroppedAcknowledgementIsRetriedAndTheTransferCompletes) {
    cfg.faults.drop_ack_every = 50;
    keyboard();
    const auto img = image(1000);
    ASSERT_TRUE(editor_write(img));
    EXPECT_TRUE(std::equal(img.begin() + 4, img.end(), kb->eeprom().begin() + 4));
    EXPECT_GT(transcript.size(), 2 * 996 + 3u);  // the retries went out again
}

TEST_F(Exchanges, ResendOnEveryAttemptFailsAfterExactlyThree) {
    cfg.faults.resend_from = 5;  // EF, 02 and two characters pass, then only FEh
    keyboard();
    const auto img = image(400);
    std::vector<uint8_t> chars(2 * 396 + 1);
    bin2scan(img.data() + 4, chars.data(), 396);
    EXPECT_EQ(download(chars.data(), static_cast<int>(chars.size())), 2);
    // The third character three times, then close three times.
    EXPECT_EQ(transcript.size(), 4u + 3 + 3);
    EXPECT_EQ(transcript.substr(4), std::string(3, static_cast<char>(chars[2])) + "\xF4\xF4\xF4");
    EXPECT_EQ(kb->downloads(), 0);
}

TEST_F(Exchanges, SilenceInAnUploadEndsItAndLosesTheOddHalf) {
    cfg.faults.silence_after = 2 + 101;  // FA FA, then 101 codes
    keyboard();
    int codes = 0;
    std::vector<uint8_t> bytes;
    const int64_t t = elapsed([&] { bytes = editor_read(&codes); });
    EXPECT_EQ(codes, 101);
    EXPECT_EQ(bytes.size(), 50u);
    EXPECT_EQ(t, 3'000'000);  // the one wait of 3 s that found nothing
    EXPECT_EQ(bytes[4], kb->eeprom()[4]);
}

TEST_F(Exchanges, GarbledDigits) {
    cfg.faults.garble_every = 3;
    keyboard();
    EXPECT_EQ(read_kb_id(), 0);  // the third digit is no digit
    // An upload keeps the code; it counts as 0 when decoded.
    int codes = 0;
    const auto bytes = editor_read(&codes);
    EXPECT_EQ(codes, 16385);
    EXPECT_EQ(bytes[1], kb->eeprom()[1] & 0x0F);  // its high half was garbled
}

TEST_F(Exchanges, HeldOffKeyboardWaitsAndNothingIsLost) {
    cfg.capacity = 16384;  // 32,768 digits: past the 19,744-byte mark
    keyboard();
    emulator::EmuLine* line = nullptr;
    set_line_opener([&](int) {
        auto l = std::make_unique<emulator::EmuLine>(*kb, true);
        line = l.get();
        return l;
    });
    use_interface.interface = 1;
    com_parameter_string = "COM1:9600,O,8,1";
    ASSERT_EQ(open_rs232(com_parameter_string.c_str(), 1), 0);
    ASSERT_EQ(snd_data(kUploadEeprom), 1);
    poll_input();  // fills the buffer up to its store limit; the rest waits in the keyboard
    EXPECT_EQ(serial_waiting(), 19998 - 1);  // the acknowledgement was read
    std::string codes;
    while (const uint8_t c = getcom()) {
        codes.push_back(static_cast<char>(c));
        if (codes.size() == 1) {
            EXPECT_EQ(line->holdoffs, 1);
            EXPECT_FALSE(line->pending());  // the keyboard waits
        }
    }
    EXPECT_EQ(line->holdoffs, 1);
    ASSERT_EQ(codes.size(), 2 * 16384u + 1);
    const auto bytes = upload_bytes(codes);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), kb->eeprom().begin()));
    close_rs232();
}

TEST_F(Exchanges, ChecksumEndIsCheckedByTheKeyboard) {
    keyboard();
    set_program(Program::kbcopy);
    ASSERT_EQ(disable_bioskey(), 1);
    ASSERT_EQ(tool_open_download(), 1);
    const uint8_t data[] = {0x01, 0x02, 0x03};
    uint8_t sum = 0;
    for (uint8_t d : data) {
        sum = static_cast<uint8_t>(sum + d);
        EXPECT_EQ(snd_data2(hex_char(d >> 4)), 0);
        EXPECT_EQ(snd_data2(hex_char(d)), 0);
    }
    const uint8_t ck = transport_checksum(sum);
    EXPECT_EQ(snd_data2(hex_char(ck >> 4)), 0);
    EXPECT_EQ(snd_data2(hex_char(ck)), 0);
    EXPECT_EQ(snd_data2(kEndChecksum), 0);
    EXPECT_EQ(kb->eeprom()[4], 0x01);
    EXPECT_EQ(kb->eeprom()[6], 0x03);
    EXPECT_EQ(kb->eeprom()[7], 0xFF);  // the checksum is not stored

    // A wrong checksum is refused three times and sets the abort bit.
    ASSERT_EQ(tool_open_download(), 1);
    snd_data2('0');
    snd_data2('1');
    snd_data2('0');
    snd_data2('0');
    EXPECT_EQ(snd_data2(kEndChecksum), 1);
    EXPECT_TRUE(kb_flag2 & 0x80);
}

struct ToolCase {
    const char* name;
    Program program;
    uint8_t msdos;
    bool ordinary;     // a keyboard that only acknowledges LED commands
    int opens;         // tool_open_download's result
    const char* head;  // first bytes on the wire
};
void PrintTo(const ToolCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolOpen : public Exchanges, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(ToolOpen, OpensAsTheProgramDoes) {
    const ToolCase& c = GetParam();
    cfg.programmable = !c.ordinary;
    keyboard();
    set_program(c.program);
    msdos_mode = c.msdos;
    disable_bioskey();
    EXPECT_EQ(tool_open_download(), c.opens);
    EXPECT_EQ(transcript.substr(0, std::strlen(c.head)), c.head);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ToolOpen,
    ::testing::Values(
        ToolCase{"kbcopy_plain", Program::kbcopy, 1, false, 1, "\xEF\x02"},
        ToolCase{"kbcopy_led", Program::kbcopy, 0, false, 1, "\xED\x10\xED\x20\xED\x12\xED\x20"},
        ToolCase{"ktbcopy", Program::ktbcopy, 1, false, 1, "\xEF\x02"},
        ToolCase{"ktbcopy_led", Program::ktbcopy_led, 1, false, 1,
                 "\xED\x10\xED\x20\xED\x12\xED\x20"},
        ToolCase{"ktbcopy_led_ordinary", Program::ktbcopy_led, 1, true, 0, "\xED\x10\xED\x20"},
        ToolCase{"ktbcopy_ordinary", Program::ktbcopy, 1, true, 0, "\xEF\xEF\xEF"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(Exchanges, ToolUploadsOverTheLedCarrierAndTheSerialPort) {
    const auto img = image(600);
    keyboard();
    ASSERT_TRUE(kb->load_image(std::string(img.begin(), img.end())));

    // KBREAD: ED 11 ED 20 from scratch, make codes into its ring.
    set_program(Program::kbread);
    ASSERT_EQ(open_keyboard(), 1);
    EXPECT_EQ(snd_data(0xED), 0);
    EXPECT_EQ(snd_data(0x11), 0);
    snd_data(0xED);
    snd_data(0x20);
    std::string digits;
    for (;;) {
        const uint8_t c = read_keyboard_code();
        if (!c) {
            if (!wait_input(1'000'000)) break;
            continue;
        }
        if (c == 0x40) break;
        digits.push_back(static_cast<char>(c));
    }
    EXPECT_EQ(digits.size(), 2 * 596u);      // ECh never reaches KBREAD's ring
    EXPECT_EQ(digits.substr(0, 4), "1F26");  // bytes 4 and 5 of the image
    close_keyboard();

    // KTBREAD on the serial port: EF, 01, then the digits and ECh.
    kblink::reset();
    use_keyboard(*kb);
    set_program(Program::ktbread);
    ASSERT_EQ(open_rs232("COM1:9600,O,8,1", 0), 0);
    EXPECT_EQ(snd_data(kOpen), 0);
    EXPECT_EQ(snd_data(kUploadTable), 0);
    int n = 0, end = 0;
    while (wait_input(1'000'000)) {
        while (const uint8_t v = getcom()) {
            if (make_code_char(v)) ++n;
            if (v == kUploadEnd) ++end;
        }
    }
    EXPECT_EQ(n, 2 * 596);
    EXPECT_EQ(end, 1);
}

TEST_F(Exchanges, InitKeyTableClears) {
    keyboard();
    ASSERT_TRUE(kb->load_image(std::string(1000, 'x').replace(0, 4, "Halv")));
    EXPECT_EQ(init_key_table(), 1);
    EXPECT_EQ(kb->eeprom()[304], 0xFF);
    EXPECT_EQ(transcript, "\xEF\x03");
}

}  // namespace
}  // namespace kblink::testing
