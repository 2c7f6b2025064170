#include "tools/table_upload.h"

#include <gtest/gtest.h>

#include <deque>

namespace tools {
namespace {

using Bytes = std::vector<uint8_t>;

// Digits of `bytes`, high half first.
std::deque<int> digits(const Bytes& bytes) {
    std::deque<int> d;
    for (uint8_t b : bytes) d.insert(d.end(), {b >> 4, b & 0x0F});
    return d;
}

// An upload fed from a script of codes; a code beyond the script is silence. Counts the short
// waits for trailing codes.
struct Script {
    std::deque<int> codes;
    int trailing_waits = 0;
    Upload run(Expect what) {
        return receive_upload(
            what,
            [this](bool trailing) {
                trailing_waits += trailing ? 1 : 0;
                if (codes.empty()) return kSilent;
                const int c = codes.front();
                codes.pop_front();
                return c;
            },
            nullptr);
    }
};

// Table bytes after the magic with the size field `size` (magic included) and `n` bytes.
Bytes table(size_t size, size_t n) {
    Bytes b(n, 0x5A);
    b[2] = static_cast<uint8_t>(size >> 8);
    b[3] = static_cast<uint8_t>(size);
    return b;
}

TEST(ReceiveUpload, EndsWhereTheHeaderSaysOrReportsWhy) {
    struct Case {
        const char* what;
        Expect expect;
        std::deque<int> codes;
        UploadEnd end;
        size_t bytes;  // bytes kept (a table's magic included)
        int trailing_waits;
    };
    std::deque<int> half = digits(table(400, 100));
    half.push_back(3);
    std::deque<int> stray = digits(table(400, 100));
    stray.push_back(kNoDigit);
    std::deque<int> dump = digits(Bytes{0x00, 0x02, 0x12, 0x34});
    for (int i = 0; i < 2 * 508; ++i) dump.push_back(7);
    std::deque<int> no_capacity = digits(Bytes{0x00, 0x00, 0x12, 0x34, 0x56});
    const Case cases[] = {
        // The size field ends it; one short wait for what may trail, then done.
        {"complete", Expect::table, digits(table(400, 396)), UploadEnd::complete, 400, 1},
        {"digits after the end", Expect::table, digits(table(400, 398)), UploadEnd::overlong, 400,
         1},
        {"cut short", Expect::table, digits(table(400, 100)), UploadEnd::silence, 104, 0},
        {"half a byte", Expect::table, half, UploadEnd::half_byte, 104, 0},
        {"a code no digit", Expect::table, stray, UploadEnd::no_digit, 104, 0},
        // No image is 5 bytes or beyond 8 KB: the size is not known, the silence ends it.
        {"size field too small", Expect::table, digits(table(5, 20)), UploadEnd::bad_size, 24, 0},
        {"size field too large", Expect::table, digits(table(9000, 20)), UploadEnd::bad_size, 24,
         0},
        // A dump ends at the capacity in its header (byte 1, in pages of 256 bytes) ...
        {"dump at its capacity", Expect::eeprom, dump, UploadEnd::complete, 512, 1},
        {"dump cut short", Expect::eeprom, digits(Bytes{0x00, 0x20, 0, 0, 1}), UploadEnd::silence,
         5, 0},
        // ... or, stating none, with the silence.
        {"dump without capacity", Expect::eeprom, no_capacity, UploadEnd::complete, 5, 0},
    };
    for (const Case& c : cases) {
        Script s{c.codes};
        const Upload u = s.run(c.expect);
        EXPECT_EQ(u.end, c.end) << c.what;
        EXPECT_EQ(u.bytes.size(), c.bytes) << c.what;
        EXPECT_EQ(s.trailing_waits, c.trailing_waits) << c.what;
    }
}

TEST(ReceiveUpload, AnEndlessStreamEndsAtTheLargestTable) {
    Script s{digits(table(400, 396))};
    s.codes.insert(s.codes.end(), 20000, 1);
    const Upload u = s.run(Expect::table);
    EXPECT_EQ(u.end, UploadEnd::overlong);
    EXPECT_EQ(u.digits, 2 * (8192 - 4));
    EXPECT_EQ(u.bytes.size(), 400u);
}

// Each call of the read gives the next upload of the list.
struct Reads {
    std::vector<Upload> list;
    size_t calls = 0;
    Upload operator()() { return list.at(calls++); }
};

Upload complete(uint8_t fill) {
    Upload u;
    u.bytes.assign(10, fill);
    u.end = UploadEnd::complete;
    return u;
}

TEST(ReadTrusted, TwoAgreeingReadsOrOneEqualToWhatIsKnown) {
    Upload cut = complete(1);
    cut.end = UploadEnd::silence;
    const Bytes known(10, 7);
    struct Case {
        const char* what;
        bool confirm;
        std::vector<Upload> reads;
        const Bytes* known;
        UploadEnd end;
        size_t calls;
    } cases[] = {
        {"one read without confirming", false, {complete(1)}, nullptr, UploadEnd::complete, 1},
        {"a failed read is not tried again", false, {cut}, nullptr, UploadEnd::silence, 1},
        {"two agree", true, {complete(1), complete(1)}, nullptr, UploadEnd::complete, 2},
        {"a wrong first read is outvoted",
         true,
         {complete(2), complete(1), complete(1)},
         nullptr,
         UploadEnd::complete,
         3},
        {"three that differ",
         true,
         {complete(1), complete(2), complete(3)},
         nullptr,
         UploadEnd::unconfirmed,
         3},
        {"a cut read in between",
         true,
         {complete(1), cut, complete(1)},
         nullptr,
         UploadEnd::complete,
         3},
        {"equal to the known table", true, {complete(7)}, &known, UploadEnd::complete, 1},
        {"not taken", true, {not_taken()}, nullptr, UploadEnd::not_taken, 1},
    };
    for (Case& c : cases) {
        Reads r{c.reads};
        const Upload u = read_trusted(std::ref(r), c.confirm, c.known);
        EXPECT_EQ(u.end, c.end) << c.what;
        EXPECT_EQ(r.calls, c.calls) << c.what;
    }
    // The trusted read is the one the others agree with.
    Reads r{{complete(2), complete(1), complete(1)}};
    EXPECT_EQ(read_trusted(std::ref(r), true).bytes, Bytes(10, 1));
}

}  // namespace
}  // namespace tools
