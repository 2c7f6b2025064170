#include "editor/transfer/transfer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/image_writer.h"
#include "core/key_table.h"
#include "emulator/keyboard.h"
#include "kblink/kblink.h"
#include "testing/editor_fill_table.h"
#include "testing/editor_fixture.h"
#include "testing/editor_transfer.h"
#include "tui/frame.h"

using namespace core;

using namespace kblink;

using namespace editor;

namespace editor_test {
namespace {

// The editor with its main frame, and the emulated keyboard on the cable and both ports.
class TransferTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        open_main_frame();
    }
    void TearDown() override {
        kblink::set_line_opener({});
        EditorTest::TearDown();
    }
    void attach(const emulator::Config& c) {
        kb = std::make_unique<emulator::Keyboard>(c);
        connect_keyboard(*kb);
    }
    void use_port(int port, const char* parameters) {
        use_interface.interface = static_cast<uint8_t>(port);
        com_parameter_string = parameters;
    }
    // A table of a few keys: short entries, chains, a module string.
    static void sample_table() {
        const uint8_t a[] = {0x1E}, hello[] = {0x23, 0x12, 0x26, 0x26, 0x18};
        chain_enqueue(key_assignments[3], make_record(0, 0, 0x1B, a));
        chain_enqueue(key_assignments[7], make_record(0x8E, 0x00, 0x00, hello));
        chain_enqueue(key_assignments[7], make_record(0x8E, 0x02, 0x10, a));
        chain_enqueue(key_assignments[130], make_record(0, 0, 0x40, hello));
    }
    static std::vector<uint8_t> image() {
        std::vector<uint8_t> b(static_cast<size_t>(ktb_table_size()), 0);
        build_image(b);
        return b;
    }
    // Runs a transfer and returns the screen while its box waits for Enter. A failed transfer
    // first says why in a box of its own, which must show `reason`.
    Screen run(int (*transfer)(), const char* reason = nullptr) {
        const size_t first = con.snapshots().size();
        EXPECT_EQ(run_answering(con, transfer, reason ? 2 : 1), tui::kKeyEnter);
        EXPECT_EQ(tui::top_frame, main_frame_handle);
        EXPECT_EQ(con.pending(), 0u) << "a box more or less than expected";
        if (con.snapshots().size() <= first) return Screen(25);
        if (reason) {
            EXPECT_TRUE(shows(con.snapshots()[first], reason)) << reason;
        }
        return con.snapshots().back();
    }
    std::unique_ptr<emulator::Keyboard> kb;
};

struct Port {
    const char* name;
    int port;
    const char* parameters;
};

class WriteRead : public TransferTest, public ::testing::WithParamInterface<Port> {};

TEST_P(WriteRead, WriteThenReadBackGivesTheSameImage) {
    attach({});
    use_port(GetParam().port, GetParam().parameters);
    sample_table();
    const std::vector<uint8_t> written = image();
    modified = 1;

    Screen s = run(ktb_write);
    EXPECT_EQ(box_row(s, 2), "\xBA writing ... done." + std::string(20, ' ') + "\xBA");
    // The bar full, the byte count written over its middle.
    EXPECT_EQ(box_row(s, 4), "\xBA\xB3" + std::string(9, '\xB2') + std::to_string(written.size()) +
                                 " bytes written" + std::string(10, '\xB2') + "\xB3\xBA");
    ASSERT_GE(kb->eeprom().size(), written.size());
    EXPECT_TRUE(std::equal(written.begin() + 4, written.end(), kb->eeprom().begin() + 4));
    EXPECT_EQ(modified, 1);  // a write saves nothing

    clear_table();
    s = run(ktb_read);
    EXPECT_TRUE(ktb_read_loaded());
    EXPECT_EQ(box_row(s, 2).substr(1, 20), " reading ... done.  ");
    EXPECT_NE(box_row(s, 4).find("8192 Bytes read"), std::string::npos);
    EXPECT_EQ(image(), written);
}

INSTANTIATE_TEST_SUITE_P(Channels, WriteRead,
                         ::testing::Values(Port{"cable", 0, ""},
                                           Port{"com1", 1, "COM1:9600,O,8,1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without the check (KTB_NOVERIFY) the box tells only what the download counted.
TEST_F(TransferTest, UncheckedWriteToAKeyboardThatStopsAnswering) {
    setenv("KTB_NOVERIFY", "1", 1);
    emulator::Config c;
    c.faults.silence_after = 40;  // acknowledges the open, the download byte and 38 digits
    attach(c);
    sample_table();
    const std::vector<uint8_t> before = image();
    modified = 1;
    Screen s = run(ktb_write, "The keyboard does not answer on the keyboard cable.");
    unsetenv("KTB_NOVERIFY");
    EXPECT_NE(box_row(s, 2).find("writing ... not ok."), std::string::npos);
    EXPECT_NE(box_row(s, 4).find(" 23 bytes written"), std::string::npos);  // 38 / 2 + 4
    EXPECT_EQ(box_row(s, 5).find(" table "), std::string::npos);
    EXPECT_EQ(image(), before);
    EXPECT_EQ(modified, 1);
}

// The write reads the keyboard's table first and the written one back: "done." only when the
// keyboard holds the new table, otherwise the box says which table it holds.
struct CheckedWrite {
    const char* name;
    int port;
    emulator::Faults faults;
    bool done;
    const char* remark;
    const char* reason = nullptr;  // of a failed write
};

class WriteCheck : public TransferTest, public ::testing::WithParamInterface<CheckedWrite> {};

// The first read takes 2 acknowledgements, 16,384 digits and the end byte from the keyboard;
// the download starts with the open and download bytes.
constexpr long kFirstRead = 2 + 16384 + 1;

TEST_P(WriteCheck, SaysWhichTableTheKeyboardHolds) {
    emulator::Config c;
    c.faults = GetParam().faults;
    attach(c);
    if (GetParam().port) use_port(GetParam().port, "COM1:9600,O,8,1");
    sample_table();
    const std::vector<uint8_t> old = kb->eeprom();
    const Screen s = run(ktb_write, GetParam().reason);
    EXPECT_NE(box_row(s, 2).find(GetParam().done ? "writing ... done." : "writing ... not ok."),
              std::string::npos)
        << box_row(s, 2);
    EXPECT_NE(box_row(s, 5).find(GetParam().remark), std::string::npos) << box_row(s, 2) << "\n"
                                                                        << box_row(s, 4) << "\n"
                                                                        << box_row(s, 5);
    const std::vector<uint8_t> written = image();
    const bool holds_new = std::equal(written.begin() + 4, written.end(), kb->eeprom().begin() + 4);
    if (GetParam().done) {
        EXPECT_TRUE(holds_new);
    }
    if (std::string(GetParam().remark).find("old table") != std::string::npos) {
        EXPECT_EQ(kb->eeprom(), old);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WriteCheck,
    ::testing::Values(
        CheckedWrite{"clean", 0, {}, true, " the keyboard holds the new table "},
        CheckedWrite{"clean_serial", 1, {}, true, " the keyboard holds the new table "},
        // The tenth character is refused three times: the write stops, the table stays.
        CheckedWrite{"refused",
                     0,
                     {.resend_from = 2 + 2 + 10, .resend_count = 3},
                     false,
                     " the keyboard holds its old table ",
                     "The keyboard refused a byte three times."},
        // The answer to the tenth character is damaged: it is not sent again, the write
        // stops and the table read back is the old one.
        CheckedWrite{"damaged_answer",
                     1,
                     {.line_error_every = kFirstRead + 2 + 10},
                     false,
                     " the keyboard holds its old table ",
                     "An answer of the keyboard arrived damaged on COM1."},
        // Silent from the tenth character on: nothing can be read back.
        CheckedWrite{"silent",
                     0,
                     {.silence_after = kFirstRead + 2 + 10},
                     false,
                     " the keyboard's table is unknown ",
                     "The keyboard does not answer on the keyboard cable."}),
    [](const auto& info) { return std::string(info.param.name); });

// A keyboard that loses every 50th byte: each lost byte waits 4 s for its answer and goes
// again. Esc stops the write at the next wait, and the box says what the keyboard holds.
TEST_F(TransferTest, EscStopsAWriteThatIsRetrying) {
    emulator::Config c;
    c.faults.drop_ack_every = 50;
    attach(c);
    sample_table();
    const std::vector<uint8_t> old = kb->eeprom();
    con.key(kEsc, 0, 6'000'000);
    const int64_t start = platform::now_us();
    const Screen s = run(ktb_write);
    EXPECT_NE(box_row(s, 2).find("writing ... stopped."), std::string::npos) << box_row(s, 2);
    EXPECT_NE(box_row(s, 5).find(" the keyboard keeps its old table "), std::string::npos);
    EXPECT_EQ(kb->eeprom(), old);
    EXPECT_LT(platform::now_us() - start, 15'000'000);  // the whole write takes 130 s
}

// A byte damaged on the serial line (and dropped there) makes the whole upload faulty, even
// where the digits that remain pair up.
TEST_F(TransferTest, ReadWithDamagedBytesLeavesTheTable) {
    emulator::Config c;
    c.faults.line_error_every = 1000;
    attach(c);
    use_port(1, "COM1:9600,O,8,1");
    sample_table();
    const std::vector<uint8_t> before = image();
    const Screen s = run(ktb_read);
    EXPECT_FALSE(ktb_read_loaded());
    EXPECT_NE(box_row(s, 2).find("reading ... not possible."), std::string::npos);
    EXPECT_NE(box_row(s, 5).find(" faulty data - "), std::string::npos) << box_row(s, 5);
    EXPECT_EQ(image(), before);
}

TEST_F(TransferTest, TableTooLargeForTheEepromIsRefusedWhereItOverflows) {
    attach({});
    const std::vector<uint8_t> before = kb->eeprom();
    fill_to(8200);
    Screen s = run(ktb_write, "The keyboard refused a byte three times.");
    EXPECT_NE(box_row(s, 2).find("writing ... not ok."), std::string::npos);
    EXPECT_NE(box_row(s, 4).find("8192 bytes written"), std::string::npos);
    EXPECT_EQ(kb->downloads(), 0);
    EXPECT_EQ(kb->eeprom(), before);  // the keyboard drops an unfinished download
}

TEST_F(TransferTest, WriteWithoutKeyboardSendsNothing) {
    kblink::set_line_opener([](int) { return std::unique_ptr<platform::Line>(); });
    Screen s = run(ktb_write, "The keyboard cable could not be opened.");
    EXPECT_NE(box_row(s, 2).find("writing ... not ok."), std::string::npos);
    EXPECT_NE(box_row(s, 4).find(" 0 bytes written"), std::string::npos);
}

// A cable device that cannot be opened, or a keyboard that went away, is named with the
// system's reason after the transfer; the box still shows the result.
TEST_F(TransferTest, FailedTransferOnTheCableSaysWhy) {
    kblink::set_line_opener({});
    const char* saved = getenv("KTBKBD");
    const std::string before = saved ? saved : "";
    setenv("KTBKBD", "/nonexistent/kbd", 1);
    for (int (*transfer)() : {ktb_write, ktb_read}) {
        kblink::reset();
        const size_t first = con.snapshots().size();
        con.snapshot();
        con.key(kEnter);  // the reason's box
        con.snapshot();
        con.key(kEnter);  // the transfer box
        EXPECT_EQ(transfer(), tui::kKeyEnter);
        ASSERT_EQ(con.snapshots().size(), first + 2);
        EXPECT_TRUE(
            shows(con.snapshots()[first], "Keyboard cable: /nonexistent/kbd: No such file"));
        EXPECT_NE(box_row(con.snapshots()[first + 1], 2).find(" ... not"), std::string::npos);
    }
    if (saved) {
        setenv("KTBKBD", before.c_str(), 1);
    } else {
        unsetenv("KTBKBD");
    }
}

// A serial port that cannot be opened: one box names the parameter and the system's reason.
TEST_F(TransferTest, MissingSerialPortGivesOneBoxWithTheReason) {
    kblink::set_line_opener({});
    setenv("KTBCOM1", "/nonexistent/com1", 1);
    kblink::reset();
    use_port(1, "COM1:9600,O,8,1");
    con.snapshot();
    con.key(kEnter);  // the error box
    con.snapshot();
    con.key(kEnter);  // the transfer box
    EXPECT_EQ(ktb_write(), tui::kKeyEnter);
    unsetenv("KTBCOM1");
    ASSERT_EQ(con.snapshots().size(), 2u);
    EXPECT_TRUE(shows(con.snapshots()[0], "Error: Invalid parameter 'COM1:9600,O,8,1'."));
    EXPECT_TRUE(shows(con.snapshots()[0], "/nonexistent/com1: No such file or directory"));
    EXPECT_NE(box_row(con.snapshots()[1], 2).find("writing ... not ok."), std::string::npos);
}

// A table of its own in the keyboard, a different one in the editor.
struct BadUpload {
    const char* name;
    emulator::Faults faults;
    bool erased;  // the keyboard's EEPROM holds no key table
    const char* remark;
    const char* reason = nullptr;  // in a box of its own
};

class ReadFault : public TransferTest, public ::testing::WithParamInterface<BadUpload> {};

TEST_P(ReadFault, LeavesTheTableAndModifiedAlone) {
    emulator::Config c;
    c.faults = GetParam().faults;
    attach(c);
    if (GetParam().erased) {
        ASSERT_TRUE(kb->load_eeprom(std::string(8192, '\xFF')));
    }
    sample_table();
    const std::vector<uint8_t> before = image();
    modified = 1;
    Screen s = run(ktb_read, GetParam().reason);
    EXPECT_FALSE(ktb_read_loaded());
    EXPECT_NE(box_row(s, 2).find("reading ... not possible."), std::string::npos);
    EXPECT_NE(box_row(s, 5).find(GetParam().remark), std::string::npos) << box_row(s, 5);
    EXPECT_EQ(image(), before);
    EXPECT_EQ(modified, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Uploads, ReadFault,
    ::testing::Values(BadUpload{"cut_short",
                                {.silence_after = 5000},
                                false,
                                " incomplete - ",
                                "The keyboard stopped sending before the end of its table."},
                      BadUpload{"garbled", {.garble_every = 3001}, false, " faulty data - "},
                      BadUpload{"no_table", {}, true, " no key table - "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransferTest, ReadWithoutKeyboardReadsNothing) {
    kblink::set_line_opener([](int) { return std::unique_ptr<platform::Line>(); });
    sample_table();
    const std::vector<uint8_t> before = image();
    Screen s = run(ktb_read, "The keyboard cable could not be opened.");
    EXPECT_FALSE(ktb_read_loaded());
    EXPECT_NE(box_row(s, 2).find("reading ... not possible."), std::string::npos);
    EXPECT_NE(box_row(s, 4).find(" 0 Bytes read"), std::string::npos);
    EXPECT_EQ(image(), before);
}

TEST_F(TransferTest, LearnedComPortIsFoundByTheNextWrite) {
    emulator::Config c;
    c.format = {19200, 'N', 8, 1};
    attach(c);
    use_port(2, "COM2:*");
    sample_table();
    con.snapshot();  // the learning window waits for its button
    con.key(kEnter);
    const Screen box = run(ktb_write);
    const Screen learn = con.snapshots().at(0);
    EXPECT_TRUE(shows(learn, "Checking COM2:19200,N,8,1 ok")) << learn[11];
    EXPECT_TRUE(shows(learn, "COM parameter set to 'COM2:19200,N,8,1'"));
    EXPECT_TRUE(shows(learn, " Ok "));
    EXPECT_NE(box_row(box, 2).find("writing ... done."), std::string::npos);
    EXPECT_EQ(com_parameter_string, "COM2:19200,N,8,1");
    EXPECT_EQ(use_interface.baud, 19200);
    EXPECT_EQ(kb->downloads(), 1);
}

TEST_F(TransferTest, LearningThatFindsNothingEndsInTheOpenError) {
    emulator::Config c;
    c.format = {1200, 'O', 7, 2};  // no candidate has 7 data bits
    attach(c);
    use_port(1, "COM1:?");
    // The script's time runs from the start of learning (it watches for Esc): 25 candidates
    // of 1.2 s, then the window closes on its own after 5 s.
    con.snapshot(36'000'000);
    con.key(kEnter);
    const Screen box = run(ktb_write);
    const Screen error = con.snapshots().at(0);
    EXPECT_TRUE(shows(error, "Error: Invalid parameter 'COM1:?'."));
    EXPECT_FALSE(shows(error, "Checking"));
    EXPECT_NE(box_row(box, 2).find("writing ... not ok."), std::string::npos);
    EXPECT_EQ(com_parameter_string, "COM1:?");
}

}  // namespace
}  // namespace editor_test
