// Random bytes and random texts of any length: no crash, no hang, no write past an output
// buffer (run under the sanitizers).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/settings.h"
#include "keytext/content_to_text.h"
#include "keytext/text_to_content.h"

using namespace core;

using namespace keytext;

namespace {

// Drives the converters with random input from fixed seeds, so that a failing round can be
// repeated. The first test fills the buffer with this byte before each conversion and then checks
// that everything from index size on still holds it. The second turns random content into text and
// that text into scan codes. Both set the globals language and shift_lock in every round, because
// the scan-code side reads them.
constexpr uint8_t kGuard = 0xA5;

// Characters that the notation treats specially come often, so that groups, escapes and
// names are exercised.
std::string random_text(std::mt19937& rng) {
    static const std::string kSpecial = "{}+\\xX0123456789abcdefALTSHIFTCTRL";
    std::string t;
    const int len = static_cast<int>(rng() % 300);
    for (int i = 0; i < len; ++i) {
        if (rng() % 2)
            t += kSpecial[rng() % kSpecial.size()];
        else
            t += static_cast<char>(rng() % 256);
    }
    return t;
}

TEST(Fuzz, RandomTextsStayInsideTheOutput) {
    std::mt19937 rng(7);
    // size is at most 259, so at least 41 guard bytes follow the output.
    std::vector<uint8_t> buf(300);
    for (int round = 0; round < 4000; ++round) {
        language = static_cast<uint8_t>(rng() % 8);
        shift_lock = static_cast<uint8_t>(rng() % 2);
        const std::string text = random_text(rng);
        const int size = static_cast<int>(rng() % 260);
        std::fill(buf.begin(), buf.end(), kGuard);
        const int n =
            text_to_scan_codes(buf.data(), text, size, static_cast<uint8_t>(rng()), rng() % 4 == 0);
        ASSERT_GE(n, 0);
        // The result counts characters of the text, hence this bound and not size.
        ASSERT_LE(n, static_cast<int>(text.size()));
        for (size_t i = static_cast<size_t>(size); i < buf.size(); ++i) ASSERT_EQ(buf[i], kGuard);
        // With size 0 there is no room even for the terminator, and the guard loop has covered the
        // whole buffer.
        if (size > 0) {
            bool terminated = false;
            for (int i = 0; i < size && !terminated; ++i) terminated = buf[i] == 0;
            ASSERT_TRUE(terminated);
        }
        // Filled afresh, or bytes left by the first conversion could be mistaken for output of the
        // second.
        std::fill(buf.begin(), buf.end(), kGuard);
        const int m = ascii_string_to_bin(buf.data(), text, size);
        ASSERT_GE(m, 0);
        ASSERT_LE(m, static_cast<int>(text.size()));
        for (size_t i = static_cast<size_t>(size); i < buf.size(); ++i) ASSERT_EQ(buf[i], kGuard);
    }
}

TEST(Fuzz, RandomContentsGiveTextsThatConvert) {
    std::mt19937 rng(11);
    // Mostly prefixes and the presses and releases of modifiers and locks, which change the
    // interpreter's state. A third of the content is drawn from here, since evenly random bytes
    // would seldom form such sequences.
    static const uint8_t kCommon[] = {0xE0, 0xE1, 0x1D, 0x2A, 0x36, 0x38, 0x9D, 0xAA, 0xB6,
                                      0xB8, 0x3A, 0xBA, 0x45, 0x46, 0x0D, 0x1A, 0x28, 0xFF};
    for (int round = 0; round < 3000; ++round) {
        language = static_cast<uint8_t>(rng() % 8);
        shift_lock = static_cast<uint8_t>(rng() % 2);
        std::vector<uint8_t> content(rng() % 260);
        for (uint8_t& b : content)
            b = rng() % 3 == 0 ? kCommon[rng() % sizeof kCommon] : static_cast<uint8_t>(rng());
        const uint8_t flags = static_cast<uint8_t>(rng());
        const std::string text = bin2ascii(content, flags);
        // Holds for empty content too, which is shown as "{EMPTY}".
        ASSERT_FALSE(text.empty());
        bin_to_ascii_string(content);
        uint8_t out[240];
        text_to_scan_codes(out, text, sizeof out, flags, false);
    }
}

}  // namespace
