/*
 * Checks the serial driver against a fake line: which parameter strings open a port, what reaches
 * the line, and how received bytes come back through getcom. A test opens the port, injects bytes
 * into the fake's shared state, reads them back, and looks at both the driver's values and the
 * line's. The format values outlive a close, so the order of opens within a test matters. The
 * program has to be chosen before the open, which picks buffer size and error handling from it.
 */
#include "testing/link_fixture.h"

namespace kblink::testing {
namespace {

class Serial : public LinkTest {};

// The driver's values after a string, starting from the values of the previous row.
struct Row {
    const char* s;
    int rc;
    uint16_t baud;
    char parity;
    uint16_t data, stop;
};

// The line's format is compared only after a successful open, since a rejected string returns
// before the line is set up. Rows need one of the eight listed rates, because another rate would
// not reach the line.
void run_rows(const std::vector<Row>& rows, FakeLine::Shared& fake) {
    for (const Row& r : rows) {
        EXPECT_EQ(open_rs232(r.s, 1), r.rc) << r.s;
        EXPECT_EQ(baudrate, r.baud) << r.s;
        EXPECT_EQ(parity, r.parity) << r.s;
        EXPECT_EQ(databits, r.data) << r.s;
        EXPECT_EQ(stopbits, r.stop) << r.s;
        if (r.rc == 0) {
            EXPECT_EQ(fake.format,
                      (platform::LineSettings{r.baud, r.parity, static_cast<uint8_t>(r.data),
                                              static_cast<uint8_t>(r.stop)}))
                << r.s;
        }
        close_rs232();
    }
}

TEST_F(Serial, EditorParameterStrings) {
    auto fake = use_fake();
    // A row leaving fields out depends on the rows above: "com1:3,s,8" becomes 300 and 'S', and
    // takes its 2 stop bits from the second row. "COM1:" passes because strings of up to five
    // characters name only the port.
    run_rows({{"COM1", 0, 9600, 'O', 8, 1},
              {"COM2:96,E,7,2", 0, 9600, 'E', 7, 2},
              {"COM1:19200", 0, 19200, 'E', 7, 2},  // the rest kept from the last open
              {"com1:3,s,8", 0, 300, 'S', 8, 2},
              {"COM1:9600,X,8,1", -1, 300, 'S', 8, 2},  // nothing changes on an error
              {"COM1:1000", -1, 300, 'S', 8, 2},
              {"COM1:0", -1, 300, 'S', 8, 2},
              {"COM1:*", -1, 300, 'S', 8, 2},
              {"COM3", -1, 300, 'S', 8, 2},
              {"COM1 9600", -1, 300, 'S', 8, 2},
              {"COM", -1, 300, 'S', 8, 2},
              {"COM1:9600,N,9", -1, 300, 'S', 8, 2},
              {"COM1:9600,N,8,3", -1, 300, 'S', 8, 2},
              {"COM1:", 0, 300, 'S', 8, 2},
              {"COM1:38400,M,8,1", 0, 38400, 'M', 8, 1}},
             *fake);
    EXPECT_EQ(open_rs232(nullptr, 1), -1);
}

TEST_F(Serial, ToolDriversTakeAnyRateButProgramOnlyTheEight) {
    auto fake = use_fake();
    set_program(Program::ktbcopy);
    ASSERT_EQ(open_rs232("COM1:4800,N,8,1", 1), 0);
    close_rs232();
    // 1000 is in the tools' range but not a listed rate, so baudrate takes it while the line is
    // programmed with the 4800 of the previous open.
    ASSERT_EQ(open_rs232("COM1:1000,E", 1), 0);
    EXPECT_EQ(baudrate, 1000);
    EXPECT_EQ(fake->format.rate, 4800u);  // the line keeps its rate
    EXPECT_EQ(fake->format.parity, 'E');
    close_rs232();
    EXPECT_EQ(open_rs232("COM1:9600,S", 1), -1);
    EXPECT_EQ(open_rs232("COM1:200", 1), -1);
    EXPECT_EQ(open_rs232("COM1:40000", 1), -1);
}

TEST_F(Serial, MissingPortOrRefusedFormatIsInvalid) {
    use_fake(true);
    EXPECT_EQ(open_rs232("COM1", 1), -1);
    // serial_open looks at the buffer, which is allocated only after the line accepts its format.
    EXPECT_FALSE(serial_open());
    auto fake = use_fake();
    fake->refuse_format = true;
    EXPECT_EQ(open_rs232("COM2", 1), -1);
    EXPECT_FALSE(serial_open());
}

TEST_F(Serial, SevenBitsMaskAndLineErrors) {
    auto fake = use_fake();
    ASSERT_EQ(open_rs232("COM1:9600,E,7,1", 1), 0);
    inject(*fake, "\xC1");
    inject(*fake, "\x42", true);  // a parity error: the editor's driver drops it
    inject(*fake, "\x43");
    // This read drains all the injected bytes at once; C1h AND 7Fh gives 41h.
    EXPECT_EQ(getcom(), 0x41);
    EXPECT_EQ(getcom(), 0x43);
    EXPECT_EQ(getcom(), 0);
    EXPECT_EQ(serial_damaged(), 1);  // dropped, but counted
    close_rs232();

    set_program(Program::ktbread);  // keeps bytes with errors
    ASSERT_EQ(open_rs232("COM1:9600,E,8,1", 1), 0);
    inject(*fake, "\xC1", true);
    EXPECT_EQ(getcom(), 0xC1);
    // The count runs on across close and reopen: one dropped byte before, one kept now.
    EXPECT_EQ(serial_damaged(), 2);
    close_rs232();
    EXPECT_EQ(getcom(), 0);  // closed: nothing
    EXPECT_EQ(putcom(0x55), 0x55);
}

TEST_F(Serial, HoldOffAtTheHighWaterMarkLosesNothing) {
    struct Case {
        Program p;
        size_t size;
    };
    for (const Case c : {Case{Program::editor, 20000}, Case{Program::ktbcopy, 40000}}) {
        kblink::reset();
        auto fake = use_fake();
        set_program(c.p);
        ASSERT_EQ(open_rs232("COM1", 1), 0);
        EXPECT_TRUE(fake->dtr && fake->rts);
        std::string sent;
        for (size_t i = 0; i < c.size + 5000; ++i) sent.push_back(static_cast<char>(i * 31 + 1));
        sent.back() = 1;  // getcom cannot return a 0 byte
        // The pattern gives 0 once in 256 bytes, first at i = 33 (33 * 31 + 1 = 1024), and a 0
        // would end the read loop early.
        for (char& ch : sent)
            if (!ch) ch = 1;
        inject(*fake, sent);
        std::string got;
        got.push_back(static_cast<char>(getcom()));
        // The first read found the buffer filled to its store limit: the sender is held off.
        EXPECT_TRUE(serial_held_off());
        // With 20,000 bytes of buffer, 19,998 are stored and one is read, leaving 19,997; the
        // other 5,002 stay in the line until the buffer is emptied.
        EXPECT_EQ(serial_waiting(), static_cast<int>(c.size - 2 - 1));
        EXPECT_FALSE(fake->dtr || fake->rts);
        while (const uint8_t b = getcom()) got.push_back(static_cast<char>(b));
        EXPECT_EQ(got, sent);
        EXPECT_TRUE(fake->dtr && fake->rts);
        EXPECT_EQ(fake->holdoffs, 1);  // the flag stays set: no second hold-off
        close_rs232();
    }
}

TEST_F(Serial, CloseLeavesDtrAndRtsOn) {
    auto fake = use_fake();
    // Flag 0 also registers close_rs232 to run at exit, so a close after an explicit close must do
    // nothing.
    ASSERT_EQ(open_rs232("COM1", 0), 0);
    close_rs232();
    close_rs232();  // nothing when closed
    EXPECT_TRUE(fake->dtr && fake->rts);
}

}  // namespace
}  // namespace kblink::testing
