// The strings of the bar-code interface.
#include "editor/settings/barcode_strings.h"

#include <array>
#include <cstring>

namespace editor {

namespace {

// Builds the parameter string from the form's choices and recovers the choices by searching a
// string for the known option texts. Both directions share these tables, so an option's position
// fixes its choice character: index 5 of kBauds is '6', 9600. A built string is never empty, which
// leaves the empty one free to mean the start choices.
constexpr std::array<std::string_view, 7> kBauds = {"300",  "600",  "1200", "2400",
                                                    "4800", "9600", "19200"};
constexpr std::array<std::string_view, 3> kParities = {"N", "E", "O"};
constexpr std::array<std::string_view, 2> kDataBits = {"7", "8"};
constexpr std::array<std::string_view, 2> kStopBits = {"1", "2"};
constexpr std::array<std::string_view, 2> kRtsBytes = {"\x13", "\x11"};
constexpr char kStart = 0x01;
constexpr char kEnd = 0x04;

template <size_t N>
std::string_view option(const std::array<std::string_view, N>& options, char choice) {
    // A character outside '1' to the last option selects the first one; a blank, for example,
    // gives 32 - 49 = -17.
    const int i = choice - '1';
    return options[i >= 0 && i < static_cast<int>(N) ? i : 0];
}

// "1" + the index of the last option found in `text`, "1" when none is.
template <size_t N>
char find_last(const std::array<std::string_view, N>& options, std::string_view text) {
    // Backwards, because "600" also occurs in "9600": index 5 is met before index 1, and '6' is
    // returned.
    for (int i = static_cast<int>(N) - 1; i >= 0; --i) {
        if (text.find(options[i]) != std::string_view::npos) return static_cast<char>('1' + i);
    }
    return '1';
}

}  // namespace

std::string make_barcode_params(const BarcodeChoices& c) {
    std::string s(1, kStart);
    s += option(kBauds, c.baud[0]);
    s += ',';
    s += option(kParities, c.parity[0]);
    s += ',';
    s += option(kDataBits, c.data_bits[0]);
    s += ',';
    s += option(kStopBits, c.stop_bits[0]);
    s += kEnd;
    s += option(kRtsBytes, c.rts[0]);
    return s;
}

BarcodeChoices read_barcode_params(std::string_view params) {
    BarcodeChoices c;
    if (params.empty()) return c;
    // The baud digits must be left out for the last three searches: the 8 of 4800 or the 2 of
    // 19200 would pass for data or stop bits. Without a comma, rest is empty and those choices
    // become '1'.
    const size_t comma = params.find(',');
    const std::string_view rest =
        comma == std::string_view::npos ? std::string_view{} : params.substr(comma);
    c.baud[0] = find_last(kBauds, params);
    c.rts[0] = find_last(kRtsBytes, params);
    c.parity[0] = find_last(kParities, rest);
    c.data_bits[0] = find_last(kDataBits, rest);
    c.stop_bits[0] = find_last(kStopBits, rest);
    return c;
}

}  // namespace editor
