/*
 * Runs both searches against an emulated keyboard set to a chosen format, then checks the parser
 * and formatter on their own. Elapsed time is compared exactly, so it shows how many candidates
 * failed before the match. The captured texts and window contents show the order of the steps, and
 * the download and read_kb_id calls show what an exchange does after a search fails or is stopped.
 */
#include "testing/link_fixture.h"

namespace kblink::testing {
namespace {

class Learning : public LinkTest {
  protected:
    emulator::Config cfg;
    std::unique_ptr<emulator::Keyboard> kb;
    // The format must be parsed into cfg before the emulator is built from it. Assigning kb
    // destroys the previous emulator, so the new one has to be installed before the link is used
    // again.
    void keyboard(const char* format) {
        ASSERT_TRUE(emulator::parse_format(format, cfg.format));
        kb = std::make_unique<emulator::Keyboard>(cfg);
        use_keyboard(*kb);
    }
};

TEST_F(Learning, ToolsFindThreeHundredNoneByTheLastCandidate) {
    keyboard("300,N,8,1");
    std::string s = "COM1:?";
    // The match is the last of 24 candidates: 23 silent ones at one 0.4 s echo probe each make 9.2
    // s, and the answer itself takes no time.
    EXPECT_EQ(elapsed([&] { EXPECT_EQ(learn_rs232_parameter(s), 1); }), 23 * 400'000);
    EXPECT_EQ(s, "COM1:300,N,8,1");
    // Forty characters reach into the second "Testing" line, which shows that the search went on
    // after the first failure.
    EXPECT_EQ(out.texts.substr(0, 40), "\nTesting 'COM1:38400,E,8,1' not ok \nTest");
    const std::string tail =
        "\nTesting 'COM1:300,N,8,1' ok\nSet COM parameter to 'COM1:300,N,8,1'\n";
    EXPECT_EQ(out.texts.substr(out.texts.size() - tail.size()), tail);

    set_program(Program::ktbread);
    s = "COM1:*";
    out.texts.clear();
    EXPECT_EQ(learn_rs232_parameter(s), 1);
    EXPECT_NE(out.texts.find(" ok\nSet COM parameters to 'COM1:300,N,8,1'\n"), std::string::npos);
    std::string complete = "COM1:9600,O,8,1";
    EXPECT_EQ(learn_rs232_parameter(complete), 0);  // nothing to learn
}

TEST_F(Learning, EditorTriesTheDefaultFirstAndUpdatesTheRecord) {
    keyboard("9600,O,8,1");
    use_interface.interface = 1;
    com_parameter_string = "COM1:*";
    EXPECT_EQ(elapsed([&] { EXPECT_EQ(learn_com_parameter(), 1); }), 0);
    EXPECT_EQ(com_parameter_string, "COM1:9600,O,8,1");
    EXPECT_EQ(out.window,
              "<open>\nChecking COM1:9600,O,8,1 ok          \nCOM parameter set to "
              "'COM1:9600,O,8,1'<close>");

    keyboard("300,N,8,1");
    // The first search replaced the mark with a full format, so it must be put back or nothing
    // would be learned.
    com_parameter_string = "COM1:*";
    out.window.clear();
    // Here 24 of 25 candidates fail, each after three probes of 0.4 s: 24 x 1.2 = 28.8 s.
    EXPECT_EQ(elapsed([&] { EXPECT_EQ(learn_com_parameter(), 1); }), 24 * 1'200'000);
    EXPECT_EQ(use_interface.baud, 300);
    EXPECT_EQ(use_interface.parity, 'N');
    EXPECT_EQ(out.window.substr(0, 52), "<open>\nChecking COM1:9600,O,8,1 not ok     \nChecking");
}

TEST_F(Learning, NothingAnswersSoTheExchangeFailsOnItsOpen) {
    keyboard("1200,O,7,2");  // not among the candidates
    use_interface.interface = 1;
    com_parameter_string = "COM1:?";
    const uint8_t chars[] = {'0', '0', 0x40};
    EXPECT_EQ(download(chars, 3), 0);
    EXPECT_EQ(out.window.substr(0, 7), "<open>\n");  // the learning ran first
    EXPECT_EQ(out.window.substr(out.window.size() - 7), "<close>");
    // The mark survives the failed search, and the open that follows then rejects "COM1:?" as a
    // format, which gives the error box below.
    EXPECT_EQ(com_parameter_string, "COM1:?");
    EXPECT_EQ(out.boxes, "Error: Invalid parameter 'COM1:?'.\n");
    EXPECT_EQ(read_kb_id(), 0);

    // A candidate that cannot be opened ends the search.
    use_fake(true);
    std::string s = "COM2:*";
    out.texts.clear();
    EXPECT_EQ(learn_rs232_parameter(s), 0);
    // A failed open leaves the loop before " not ok " is printed, so only the closing newline
    // follows.
    EXPECT_EQ(out.texts, "\nTesting 'COM2:38400,E,8,1'\n");
    EXPECT_EQ(s, "COM2:*");
}

TEST_F(Learning, StoppedByTheUserEndsWithoutFormatOrOpenError) {
    keyboard("300,N,8,1");  // found only by the last candidate
    use_interface.interface = 1;
    com_parameter_string = "COM1:*";
    // Set before the search starts, so the check at the top of the loop ends it before the first
    // "Checking" line and no time passes.
    out.stop = true;
    EXPECT_EQ(elapsed([&] { EXPECT_EQ(learn_com_parameter(), -1); }), 0);
    EXPECT_EQ(out.window, "<open> stopped\nCOM parameter not learned<close>");
    EXPECT_EQ(com_parameter_string, "COM1:*");

    // The exchange that asked for it ends there: its window said why, no box follows.
    out.window.clear();
    const uint8_t chars[] = {'0', '0', 0x40};
    EXPECT_EQ(download(chars, 3), 0);
    EXPECT_EQ(out.boxes, "");
    EXPECT_EQ(read_kb_id(), 0);
    EXPECT_EQ(kb->downloads(), 0);
}

TEST_F(Learning, EmptyStringSendsNothing) {
    auto fake = use_fake();
    // COM1 is selected but no parameter string is set. Without a "?" or "*" no learning runs
    // either, so not even a probe byte may be written.
    use_interface.interface = 1;
    const uint8_t chars[] = {0x40};
    EXPECT_EQ(download(chars, 1), 0);
    EXPECT_EQ(upload(nullptr, 0), 0);
    EXPECT_EQ(fake->written, "");
}

TEST(UseInterfaceParse, FieldsAsWritten) {
    struct Case {
        const char* s;
        // `before` differs from the defaults where a case must show that fields missing from the
        // string keep their old values.
        UseInterfaceRecord before, after;
    };
    const UseInterfaceRecord d{};
    const Case cases[] = {
        {"COM1:96,E,7,1", d, {1, 96, 'E', 7, 1}},  // the record keeps the number as written
        {"COM1", {0, 1200, 'E', 7, 2}, {1, 1200, 'E', 7, 2}},
        {"COM2:*", d, {2, 0, 'O', 8, 1}},
        {"COM2:0,E,7,2", d, {2, 0, 'O', 8, 1}},  // baud 0 ends the parse
        {"com2:19200,n", d, {2, 19200, 'N', 8, 1}},
        {"COM1 9600,E", d, {1, 9600, 'O', 8, 1}},  // no colon: nothing more is read
        {"", {2, 300, 'N', 8, 1}, {0, 300, 'N', 8, 1}},
        {"LPT1:9600", {2, 300, 'N', 8, 1}, {0, 300, 'N', 8, 1}},
    };
    for (const Case& c : cases) {
        UseInterfaceRecord r = c.before;
        parse_use_interface(r, c.s);
        EXPECT_EQ(r.interface, c.after.interface) << c.s;
        EXPECT_EQ(r.baud, c.after.baud) << c.s;
        EXPECT_EQ(r.parity, c.after.parity) << c.s;
        EXPECT_EQ(r.data_bits, c.after.data_bits) << c.s;
        EXPECT_EQ(r.stop_bits, c.after.stop_bits) << c.s;
    }
    EXPECT_EQ(make_com_parameter_string({2, 0, 'O', 8, 1}), "COM2:*");
    EXPECT_EQ(make_com_parameter_string({1, 19200, 'E', 7, 2}), "COM1:19200,E,7,2");
    EXPECT_EQ(make_com_parameter_string({0, 9600, 'O', 8, 1}), "");
    // The timing tests above depend on these positions: the default first for the editor,
    // 300,N,8,1 last for the tools.
    EXPECT_EQ(kEditorCandidates.front(), std::string("9600,O,8,1"));
    EXPECT_EQ(kToolCandidates.back(), std::string("300,N,8,1"));
}

}  // namespace
}  // namespace kblink::testing
