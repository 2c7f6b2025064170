// The bar-code interface strings: the parameter string both ways and the caret notation.
#include "editor/settings/barcode_strings.h"

#include <gtest/gtest.h>

using namespace keytext;

using namespace editor;

namespace {

TEST(BarcodeStrings, ParameterStringBuiltAndReadBack) {
    BarcodeChoices c;
    std::snprintf(c.baud, sizeof c.baud, "7");            // 19200
    std::snprintf(c.parity, sizeof c.parity, "3");        // ODD
    std::snprintf(c.data_bits, sizeof c.data_bits, "2");  // 8
    std::snprintf(c.stop_bits, sizeof c.stop_bits, "1");  // 1
    std::snprintf(c.rts, sizeof c.rts, "1");              // OFF
    const std::string s = make_barcode_params(c);
    EXPECT_EQ(s, std::string("\x01"
                             "19200,O,8,1\x04\x13"));
    const BarcodeChoices back = read_barcode_params(s);
    EXPECT_EQ(back.baud[0], '7');
    EXPECT_EQ(back.parity[0], '3');
    EXPECT_EQ(back.data_bits[0], '2');
    EXPECT_EQ(back.stop_bits[0], '1');
    EXPECT_EQ(back.rts[0], '1');
    // Every baud rate reads back as itself (600 is not taken for 9600, nor 1200 for 19200).
    for (char b = '1'; b <= '7'; ++b) {
        c.baud[0] = b;
        EXPECT_EQ(read_barcode_params(make_barcode_params(c)).baud[0], b);
    }
    // The start values: 9600, EVEN, RTS ON, 7 data bits, 2 stop bits.
    const BarcodeChoices start = read_barcode_params("");
    EXPECT_EQ(std::string() + start.baud[0] + start.parity[0] + start.rts[0] + start.data_bits[0] +
                  start.stop_bits[0],
              "62212");
    EXPECT_EQ(make_barcode_params(start), std::string("\x01"
                                                      "9600,E,7,2\x04\x11"));
}

TEST(BarcodeStrings, CaretNotation) {
    EXPECT_EQ(to_caret("\x0D\x0A"), "^M^J");
    EXPECT_EQ(to_caret("a^b"), "a^^b");
    EXPECT_EQ(from_caret("^M^J"), "\x0D\x0A");
    EXPECT_EQ(from_caret("^m"), "\x0D");
    EXPECT_EQ(from_caret("a^^b"), "a^b");
    EXPECT_EQ(from_caret("x^"), "x^");  // a caret at the end stays
    EXPECT_EQ(from_caret("^1"), "^1");  // no control character for a digit
    EXPECT_EQ(from_caret("^@"), "^@");  // a zero byte would end the string
}

}  // namespace
