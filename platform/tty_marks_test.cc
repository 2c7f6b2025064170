#include "platform/tty_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::MarkDecoder;
using platform::RxByte;

// Decoded bytes as text: a damaged byte is written "!" and its value.
std::string show(const std::vector<RxByte>& rx) {
    std::string s;
    for (const RxByte& b : rx) {
        if (b.error) s += '!';
        s += static_cast<char>(b.byte);
    }
    return s;
}

// Every way the tty's input can be cut into reads gives the same bytes, and no read yields
// more bytes than it took.
TEST(MarkDecoder, MarksDecodeAlikeHoweverTheReadsSplitThem) {
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::string in, out;
        bool partial;  // a mark waits for its rest at the end
    } cases[] = {
        {"plain bytes", "\x41\xFA\x00\xFE"s, "\x41\xFA\x00\xFE"s, false},
        {"a data FFh comes doubled", "\xFF\xFF"s, "\xFF"s, false},
        {"damaged FAh", "\xFF\x00\xFA"s, "!\xFA"s, false},
        {"break", "\xFF\x00\x00"s, "!\x00"s, false},
        {"damaged FFh is no escape", "\xFF\x00\xFF\xFF\xFF"s, "!\xFF\xFF"s, false},
        {"mixed", "A\xFF\xFF\xFF\x00\xFA\xFF\xFF\xFF\xFF\x00\xFF\x00\x00Z"s,
         "A\xFF!\xFA\xFF\xFF\x00!\x00Z"s, false},
        {"lone FFh at the end", "\xFA\xFF"s, "\xFA"s, true},
        {"FFh 00h at the end", "\xFA\xFF\x00"s, "\xFA"s, true},
        {"no mark after FFh: not trusted", "\xFF\x41\x42"s, "!\x41\x42"s, false},
    };
    for (const Case& c : cases) {
        const size_t n = c.in.size();
        // Bit i of `cuts` set: a read ends after byte i.
        for (unsigned cuts = 0; cuts < (1u << (n - 1)); ++cuts) {
            MarkDecoder d;
            std::vector<RxByte> got;
            size_t start = 0;
            for (size_t i = 0; i < n; ++i) {
                if (i + 1 < n && !(cuts & (1u << i))) continue;
                const auto* p = reinterpret_cast<const uint8_t*>(c.in.data()) + start;
                const int len = static_cast<int>(i + 1 - start);
                std::vector<RxByte> out(static_cast<size_t>(len));
                const int k = d.feed(p, len, out.data());
                ASSERT_GE(k, 0);
                ASSERT_LE(k, len) << c.what;
                got.insert(got.end(), out.begin(), out.begin() + k);
                start = i + 1;
            }
            EXPECT_EQ(show(got), c.out) << c.what << ", cuts " << cuts;
            EXPECT_EQ(d.partial(), c.partial) << c.what << ", cuts " << cuts;
        }
    }
}

}  // namespace
