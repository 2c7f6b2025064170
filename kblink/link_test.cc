#include "testing/link_fixture.h"

namespace kblink::testing {
namespace {

class Channel : public LinkTest {};

TEST_F(Channel, EditorSilentKeyboardCostsThreeFullWindows) {
    struct Case {
        int interface;
        int64_t us;
    };
    for (const Case c : {Case{0, 3 * 4'000'000}, Case{1, 3 * 400'000}}) {
        kblink::reset();
        auto fake = use_fake();
        use_interface.interface = static_cast<uint8_t>(c.interface);
        if (c.interface) {
            ASSERT_EQ(open_rs232("COM1", 1), 0);
        }
        EXPECT_EQ(elapsed([&] { EXPECT_EQ(snd_data(0x41), 0); }), c.us) << c.interface;
        EXPECT_EQ(fake->written, "AAA");
    }
}

TEST_F(Channel, ResendEndsTheAttemptAtOnce) {
    for (const bool serial : {false, true}) {
        kblink::reset();
        auto fake = use_fake();
        if (serial) {
            use_interface.interface = 1;
            ASSERT_EQ(open_rs232("COM1", 1), 0);
        }
        int calls = 0;
        fake->answer = [&](uint8_t) { return ++calls < 3 ? "\xFE" : "\xFA"; };
        EXPECT_EQ(elapsed([&] { EXPECT_EQ(snd_data(0x02), 1); }), 0);
        EXPECT_EQ(fake->written, "\x02\x02\x02");
        calls = -10;  // resend for ever: the third is a failure
        fake->written.clear();
        EXPECT_EQ(elapsed([&] { EXPECT_EQ(snd_data(0x02), 0); }), 0);
        EXPECT_EQ(fake->written, "\x02\x02\x02");
    }
}

TEST_F(Channel, CaptureTakesCodesOnlyDuringAnExchange) {
    auto fake = use_fake();
    set_program(Program::ktbread);  // the BIOS keeps the keyboard: make codes are keys
    inject(*fake, "\x02\x82\x1E\xFA");
    EXPECT_EQ(console_key(), '1');
    EXPECT_EQ(console_key(), 'A');
    EXPECT_EQ(console_key(), -1);
    EXPECT_EQ(bios_kb_flag2 & 0x10, 0x10);

    set_program(Program::editor);
    EXPECT_EQ(get_scan_code(), 0);
    inject(*fake, "\x10");  // before the capture: reaches the console
    ASSERT_EQ(disable_bioskey(), 1);
    inject(*fake, "\x0B\xEC\xF9\xFA\xFE");
    EXPECT_EQ(get_scan_code(), 0x0B);
    EXPECT_EQ(get_scan_code(), 0xEC);
    EXPECT_EQ(get_scan_code(), 0xF9);
    EXPECT_EQ(get_scan_code(), 0);  // FAh and FEh only set the bits
    EXPECT_EQ(bios_kb_flag2 & 0x30, 0x30);
    EXPECT_EQ(console_key(), 'Q');
    EXPECT_EQ(console_key(), -1);  // nothing of the exchange reached it

    // The ring holds 16,999 bytes: the 17,000th is dropped.
    inject(*fake, std::string(17000, '\x05'));
    poll_input();
    int n = 0;
    while (get_scan_code()) ++n;
    EXPECT_EQ(n, 16999);
    EXPECT_EQ(clear_kb_buffer(1), 1);
    inject(*fake, "\x11");
    EXPECT_EQ(get_scan_code(), 0x11);
    EXPECT_EQ(console_key(), 'W');  // pass_keys 1: keys reach the console too
    EXPECT_EQ(enable_bioskey(), 1);
    EXPECT_EQ(clear_kb_buffer(0), 0);

    // A tool's own handler swallows every key while it is installed.
    set_program(Program::kbcopy);
    ASSERT_EQ(disable_bioskey(), 1);
    inject(*fake, "\x10\x11");
    poll_input();
    EXPECT_EQ(last_kbd, 0x11);
    EXPECT_EQ(console_key(), -1);
    enable_bioskey();
}

TEST_F(Channel, ToolWindowsAndFailureBits) {
    struct Case {
        Program p;
        int64_t window_us;
        bool bios_bit;  // KTBREAD on the cable marks the BIOS byte
    };
    const Case cases[] = {
        {Program::kbcopy, 500'000, false},      {Program::ktbcopy, 100'000, false},
        {Program::ktbcopy_led, 100'000, false}, {Program::kbsend, 100'000, false},
        {Program::ktbread, 100'000, true},      {Program::kbread, 65'535, false}};
    for (const Case& c : cases) {
        kblink::reset();
        auto fake = use_fake();
        set_program(c.p);
        if (c.p == Program::kbread) {
            open_keyboard();
        } else if (c.p != Program::ktbread) {
            disable_bioskey();
        }
        EXPECT_EQ(elapsed([&] { EXPECT_EQ(snd_data(0xEF), 1); }), 3 * c.window_us)
            << static_cast<int>(c.p);
        EXPECT_EQ(fake->written, "\xEF\xEF\xEF");
        EXPECT_EQ((bios_kb_flag2 & 0x80) != 0, c.bios_bit);
        EXPECT_EQ((kb_flag2 & 0x80) != 0, !c.bios_bit);
        fake->answer = [](uint8_t) { return "\xFA"; };
        kb_flag2 &= 0x7F;
        EXPECT_EQ(snd_data(0xEF), 0);
        EXPECT_EQ(kb_flag2 & 0x80, 0);
    }
}

// A line that sends without end (noise, a device that is no keyboard) fails each exchange
// within its window instead of keeping the wait going, on the cable and the serial port.
TEST_F(Channel, EndlessBytesDoNotStretchTheWindow) {
    struct Case {
        Program p;
        bool serial;
        int flood;
    } cases[] = {
        {Program::kbsend, false, 0x00}, {Program::ktbcopy, false, 0x41},
        {Program::kbread, false, 0x41}, {Program::ktbread, false, 0x00},
        {Program::ktbcopy, true, 0x41}, {Program::editor, false, 0x41},
    };
    for (const Case& c : cases) {
        kblink::reset();
        auto fake = use_fake();
        fake->flood = c.flood;
        set_program(c.p);
        if (c.serial) {
            ASSERT_EQ(open_rs232("COM1:9600,O,8,1", 0), 0);
        } else if (c.p == Program::kbread) {
            open_keyboard();
        } else if (c.p != Program::ktbread && c.p != Program::editor) {
            disable_bioskey();
        }
        const int64_t t = elapsed([&] { snd_data(0xEF); });
        // Three attempts of at most 4 s each, and the time the bytes themselves take.
        EXPECT_LE(t, 30'000'000) << static_cast<int>(c.p) << (c.serial ? " serial" : "");
        EXPECT_FALSE(kb_flag2 & 0x10) << static_cast<int>(c.p);
        if (c.serial) close_rs232();
    }
}

TEST_F(Channel, ControllerWriteTimeOutIsNoAcknowledgement) {
    auto fake = use_fake();
    fake->refuse_write = true;
    for (const Program p : {Program::kbcopy, Program::kbsend}) {
        set_program(p);
        out.texts.clear();
        EXPECT_EQ(kbc_write(0x41), 0xFE);
        EXPECT_EQ(kb_flag2, 0x01);
        EXPECT_EQ(snd_data(0x41), 1);
        EXPECT_EQ(kb_flag2 & 0x80, 0x80);
        EXPECT_EQ(out.texts, p == Program::kbsend ? "FE (3)\nFE (3)\nFE (3)\nFE (3)\n" : "");
    }
    fake->refuse_write = false;
    fake->answer = [](uint8_t) { return "\xFA\x33"; };
    set_program(Program::ktbcopy);
    disable_bioskey();
    EXPECT_EQ(kbc_write(0x41), 0x00);
    EXPECT_EQ(last_kbd, 0);  // cleared before the write, set by the handler on the reply
    poll_input();
    EXPECT_EQ(last_kbd, 0x33);
    EXPECT_EQ(kb_flag2 & 0x30, 0x30);
}

TEST_F(Channel, KbreadKeepsMakeCodesOnly) {
    auto fake = use_fake();
    set_program(Program::kbread);
    EXPECT_EQ(read_keyboard_code(), 0);
    ASSERT_EQ(open_keyboard(), 1);
    inject(*fake, "\x02\x82\x0B\x8B\xFA\x1E\x21\xEC\x1F");
    const char expect[] = {'1', '0', 'A', 'F', 0x40};
    for (char e : expect) EXPECT_EQ(read_keyboard_code(), static_cast<uint8_t>(e));
    EXPECT_EQ(read_keyboard_code(), 0);
    EXPECT_EQ(kb_flag2 & 0x10, 0x10);
    close_keyboard();
    close_keyboard();  // nothing when already closed
    EXPECT_EQ(read_keyboard_code(), 0);
}

TEST_F(Channel, NoWindowsHere) {
    int major = 7, minor = 7;
    EXPECT_EQ(windows(major, minor), 0);
    EXPECT_EQ(major + minor, 0);
    EXPECT_EQ(test_msdos(), 1);
    msdos_mode = 0;  // the editor's /W
    EXPECT_EQ(test_msdos(), 0);
}

TEST_F(Channel, MissingCableFailsWithoutWaiting) {
    use_fake(true);
    EXPECT_EQ(elapsed([&] { EXPECT_EQ(snd_data(0xEF), 0); }), 0);
    set_program(Program::kbcopy);
    EXPECT_EQ(snd_data(0xEF), 1);
    EXPECT_EQ(kb_flag2 & 0x80, 0x80);
}

// The editor runs for hours: a keyboard attached only after the start, or unplugged and
// plugged in again between two transfers, is found by the next exchange.
TEST_F(Channel, EditorFindsAKeyboardAttachedAgainAtTheNextExchange) {
    std::vector<std::shared_ptr<FakeLine::Shared>> lines;  // one per open: a line that died
    bool attached = false;                                 // stays dead
    set_line_opener([&](int port) -> std::unique_ptr<platform::Line> {
        if (!attached || port != 0) return nullptr;
        lines.push_back(std::make_shared<FakeLine::Shared>());
        lines.back()->answer = [](uint8_t) { return std::string("\xFA"); };
        return std::make_unique<FakeLine>(lines.back());
    });
    const uint8_t chars[] = {0x0B, 0x02, 0x40};
    EXPECT_EQ(download(chars, 3), 0);  // nothing attached at the start
    attached = true;
    EXPECT_EQ(download(chars, 3), 3);
    lines.back()->gone = true;  // unplugged and plugged in again while the editor waited
    EXPECT_EQ(download(chars, 3), 3);
    lines.back()->gone = true;  // unplugged for good
    attached = false;
    EXPECT_EQ(download(chars, 3), 0);
    EXPECT_EQ(lines.size(), 2u);
}

// A serial device that goes away mid-transfer: what was received is still read, then the
// waits run out on the serial port; an exchange fails at once, without waiting for an answer
// that cannot come (a download would otherwise wait out every byte); the keyboard cable is not
// opened in its place.
TEST_F(Channel, SerialLineGoneStaysOnTheSerialPort) {
    auto fake = use_fake();
    set_program(Program::ktbread);
    ASSERT_EQ(open_rs232("COM1", 1), 0);
    inject(*fake, "\x0B");
    poll_input();
    fake->gone = true;
    EXPECT_TRUE(wait_input(1'000'000));
    EXPECT_EQ(getcom(), 0x0B);
    EXPECT_EQ(elapsed([&] { EXPECT_FALSE(wait_input(1'000'000)); }), 1'000'000);
    EXPECT_EQ(elapsed([&] { EXPECT_EQ(snd_data(0xEF), 1); }), 0);
    EXPECT_EQ(fake->opens[0], 0);
    close_rs232();
}

// Answers that say the keyboard heard a byte, but not whether it took it once: an answer with a
// line error (a tool's driver that keeps such bytes reads its value), an answer waiting before
// the byte went out, two answers for a resend after an attempt without one. The byte is not
// sent again after a damaged answer, and the send fails; a byte that was only lost on its way
// is sent again and counts.
TEST_F(Channel, AnswersThatMayMeanTheByteWasTakenTwice) {
    struct Case {
        const char* what;
        std::vector<std::string> answers;  // per write; "!" before a byte: with a line error
        std::string before;                // waiting before the send
        size_t writes;
        Sent result;
    } cases[] = {
        {"damaged answer", {"!\xFA"}, "", 1, Sent::damaged},
        {"late answer of an earlier byte", {"\xFA"}, "\xFA", 1, Sent::duplicated},
        {"late answer, then the answer to the resend", {"", "\xFA\xFA"}, "", 2, Sent::duplicated},
        {"byte lost on its way", {"", "\xFA"}, "", 2, Sent::acknowledged},
        {"refused, then taken", {"\xFE", "\xFA"}, "", 2, Sent::acknowledged},
    };
    struct Variant {
        const char* name;
        Program program;
        bool serial;
    } variants[] = {
        {"editor serial", Program::editor, true},   {"KBCOPY serial", Program::kbcopy, true},
        {"KTBCOPY serial", Program::ktbcopy, true}, {"editor cable", Program::editor, false},
        {"KBCOPY cable", Program::kbcopy, false},
    };
    for (const Variant& v : variants) {
        for (const Case& c : cases) {
            kblink::reset();
            auto fake = use_fake();
            set_program(v.program);
            size_t write = 0;
            fake->answer = [&](uint8_t) {
                const std::string a = write < c.answers.size() ? c.answers[write] : "";
                ++write;
                for (size_t i = 0; i < a.size(); ++i) {
                    const bool error = a[i] == '!';
                    if (error) ++i;
                    fake->rx.push_back({static_cast<uint8_t>(a[i]), error});
                }
                return std::string();
            };
            if (v.serial) {
                use_interface.interface = 1;
                ASSERT_EQ(open_rs232("COM1", 1), 0);
            } else if (is_tool()) {
                disable_bioskey();
            }
            inject(*fake, c.before);
            const int r = snd_data('5');
            const bool ok = r == (is_tool() ? 0 : 1);
            // Where a tool's driver keeps bytes with line errors, the damaged FAh reads as one;
            // the cable carries no line errors.
            Sent want = c.result;
            if (want == Sent::damaged && (!v.serial || v.program == Program::ktbcopy))
                want = Sent::acknowledged;
            const std::string what = std::string(v.name) + ", " + c.what;
            EXPECT_EQ(last_sent(), want) << what;
            EXPECT_EQ(ok, want == Sent::acknowledged) << what;
            EXPECT_EQ(fake->written, std::string(c.writes, '5')) << what;
            close_rs232();
        }
    }
}

}  // namespace
}  // namespace kblink::testing
