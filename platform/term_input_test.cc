// Tests of terminal input decoding: key sequences, Esc timing, mouse reports, garbage.
#include "platform/term_input.h"

#include "platform/bios_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Feeds byte strings to TermInput and checks the events that come out. Times are passed in as
// numbers, so no test sleeps. Where timing is beside the point, decode sends the bytes at one
// instant and expires exactly one escape delay later, which settles a lone Esc or a cut-off
// sequence. The timing tests drive feed, expire and take themselves. The garbage tests end with a
// plain q and look at the last event, since junk may yield events of its own.
std::vector<InputEvent> decode(const std::string& bytes, int64_t t = 0) {
    TermInput in;
    for (unsigned char c : bytes) in.feed(c, t);
    in.expire(t + TermInput::kEscDelayUs);
    return in.take();
}

struct KeyCase {
    const char* bytes;
    uint16_t word;
    uint8_t flags;
    char32_t code_point = 0;  // carried beside a word for a character the code page lacks
};

TEST(TermInput, SequencesBecomeBiosKeyWords) {
    const KeyCase cases[] = {
        {"a", 0x1E61, 0},
        {"A", 0x1E41, 0},
        {"\r", 0x1C0D, 0},
        {"\n", 0x1C0A, kCtrl},
        {"\t", 0x0F09, 0},
        {"\x7f", 0x0E08, 0},
        {"\x03", 0x2E03, kCtrl},
        {"\x1a", 0x2C1A, kCtrl},  // Ctrl-Z: a key (the terminal is raw), not a stop signal
        {"\x19", 0x1519, kCtrl},
        {"\x1b", 0x011B, 0},
        {"\x1bx", 0x2D00, kAlt},
        {"\x1bp", 0x1900, kAlt},
        {"\x1b"
         "1",
         0x7800, kAlt},
        {"\x1b ", 0x3920, kAlt},
        {"\x1b\r", 0x1C00, kAlt},
        {"\x1b\x1b", 0x0100, kAlt},
        {"\x1b[A", 0x48E0, 0},
        {"\x1bOA", 0x48E0, 0},
        {"\x1b[1;2A", 0x48E0, kLeftShift},
        {"\x1b[1;5D", 0x73E0, kCtrl},
        {"\x1b[1;3B", 0xA000, kAlt},
        {"\x1b\x1b[A", 0x9800, kAlt},
        {"\x1b[H", 0x47E0, 0},
        {"\x1b[1~", 0x47E0, 0},
        {"\x1b[4~", 0x4FE0, 0},
        {"\x1b[2~", 0x52E0, 0},
        {"\x1b[3;5~", 0x93E0, kCtrl},
        {"\x1b[5~", 0x49E0, 0},
        {"\x1b[6;5~", 0x76E0, kCtrl},
        {"\x1bOP", 0x3B00, 0},
        {"\x1b[1;2P", 0x5400, kLeftShift},
        {"\x1b[15~", 0x3F00, 0},
        {"\x1b[21~", 0x4400, 0},
        {"\x1b[24;3~", 0x8C00, kAlt},
        {"\x1b[[A", 0x3B00, 0},
        {"\x1b[Z", 0x0F00, kLeftShift},
        {"\x1bOM", 0xE00D, 0},
        {"\x1b[E", 0x4C00, 0},
        {"\xc2\xa7", 0x0415, 0},                             // the section sign
        {"\xc3\xa4", 0x0084, 0},                             // a umlaut, CP437 84h
        {"\xe2\x82\xac", kWordNotInCodePage, 0, U'\u20AC'},  // the euro sign: not in code page 437
        {"\xe6\x97\xa5", kWordNotInCodePage, 0, U'\u65E5'},  // a CJK character
        {"\xf0\x9f\x98\x80", kWordNotInCodePage, 0, U'\U0001F600'},  // beyond the first plane
    };
    for (const KeyCase& c : cases) {
        const auto ev = decode(c.bytes);
        ASSERT_EQ(ev.size(), 1u) << c.bytes;
        EXPECT_EQ(ev[0].kind, InputEvent::kKey) << c.bytes;
        EXPECT_EQ(ev[0].word, c.word) << c.bytes;
        EXPECT_EQ(ev[0].flags, c.flags) << c.bytes;
        EXPECT_EQ(ev[0].code_point, c.code_point) << c.bytes;
    }
}

TEST(TermInput, LoneEscWaitsForTheEscapeDelay) {
    TermInput in;
    in.feed(0x1b, 1000);
    in.expire(1000 + TermInput::kEscDelayUs - 1);
    EXPECT_TRUE(in.take().empty());
    EXPECT_EQ(in.deadline(), 1000 + TermInput::kEscDelayUs);
    in.expire(1000 + TermInput::kEscDelayUs);
    const auto ev = in.take();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].word, 0x011B);
    EXPECT_EQ(in.deadline(), -1);
}

TEST(TermInput, EscFollowedLateByALetterIsTwoKeys) {
    TermInput in;
    in.feed(0x1b, 0);
    // No expire runs between the two bytes, so feed itself has to settle the overdue Esc before it
    // takes the x. Within the delay the pair would be Alt-x, 2D00h.
    in.feed('x', TermInput::kEscDelayUs + 5);
    const auto ev = in.take();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].word, 0x011B);
    EXPECT_EQ(ev[1].word, 0x2D78);
}

TEST(TermInput, TerminfoSequencesWin) {
    TermInput in;
    in.add_sequence("\x1b[2$", TermKey::kIns, kModShift);
    in.feed(0x1b, 0);
    // A $ is no final byte of a CSI sequence, and no expire follows, so the event has to come from
    // the table match as soon as the last byte is in.
    for (char c : std::string("[2$")) in.feed(c, 0);
    const auto ev = in.take();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].word, 0x52E0);
    EXPECT_EQ(ev[0].flags, kLeftShift);
}

TEST(TermInput, MouseReportsTrackButtons) {
    // SGR press, motion with the button held, release; then a right press in X10 form.
    const auto ev = decode("\x1b[<0;10;5M\x1b[<32;11;5M\x1b[<0;11;6m\x1b[M\x22\x2a\x25");
    // X10 bytes carry 20h on top of the value: 22h is button 2, the right one and so mask 2, 2Ah
    // is column 10 and 25h is row 5.
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0].kind, InputEvent::kMouse);
    EXPECT_EQ(ev[0].buttons, 1);
    EXPECT_EQ(ev[0].col, 10);
    EXPECT_EQ(ev[0].row, 5);
    EXPECT_EQ(ev[1].buttons, 1);
    EXPECT_EQ(ev[1].col, 11);
    EXPECT_EQ(ev[2].buttons, 0);
    EXPECT_EQ(ev[2].row, 6);
    EXPECT_EQ(ev[3].buttons, 2);
    EXPECT_EQ(ev[3].col, 10);
    EXPECT_EQ(ev[3].row, 5);
    // An X10 report whose coordinate byte lies below '!' names no cell and is dropped.
    EXPECT_TRUE(decode("\x1b[M [\x1b").empty());
}

TEST(TermInput, GarbageNeverBlocksLaterKeys) {
    // Wheel reports, a cut-off sequence, a runaway parameter list, broken UTF-8, a mouse
    // report with a coordinate of 40 digits.
    std::string junk = "\x1b[<64;1;1M\x1b[12" + std::string(100, '1') + "\xc3x" + "\x1b[<0;" +
                       std::string(40, '9') + ";1M";
    const auto ev = decode(junk +
                           "\x1b[A"
                           "q");
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev.back().word, 0x1071);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// Random byte soup never crashes the decoder, and a key typed after a pause always arrives.
TEST(TermInput, RandomInputThenAKey) {
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<uint8_t>(seed >> 24);
    };
    for (int round = 0; round < 2000; ++round) {
        TermInput in;
        int64_t t = 0;
        const int n = next() % 40;
        for (int i = 0; i < n; ++i) {
            uint8_t b = next();
            // Bytes below 60h become one of the 19 characters that sequences are built from, so
            // that rounds get past the first Esc; 20, for example, gives index 1, the bracket.
            if (b < 0x60) b = "\x1b[;<0123456789MmOA~"[b % 19];
            in.feed(b, t);
            // 30 ms exceeds the escape delay of 25 ms, so these gaps cut a pending sequence.
            t += next() % 2 ? 0 : 30'000;
        }
        t += 2 * TermInput::kEscDelayUs;
        in.expire(t);
        // Drops what the junk produced, so that the check below sees only what comes out from the
        // q on.
        in.take();
        in.feed('q', t);
        const auto ev = in.take();
        ASSERT_FALSE(ev.empty()) << round;
        EXPECT_EQ(ev.back().word, 0x1071) << round;
    }
}

}  // namespace
}  // namespace platform
