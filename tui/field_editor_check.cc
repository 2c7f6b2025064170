// Type checks of input fields (numbers with the small calculator, times, dates, file names,
// masks, hex digits, key contents), date arithmetic and CP437 case conversion.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "keytext/text_to_content.h"
#include "tui/field_editor.h"
#include "tui/frame.h"
#include "tui/help.h"

using namespace keytext;

namespace tui {

namespace {

// Accented letter pairs for case conversion: lower-case list and upper-case list.
constexpr std::string_view kLowerAccents = "\x84\x94\x81\x87\x82\x86\x91\xA4";
// The two lists pair up by position, so both must keep the same length and order: index 0 maps 84h
// to 8Eh and back.
constexpr std::string_view kUpperAccents = "\x8E\x99\x9A\x80\x90\x8F\x92\xA5";

// The conversion result must equal the full text length; any other result counts as a refusal.
bool default_key_text_check(const std::string& text) {
    uint8_t out[241];
    return text_to_scan_codes(out, text, sizeof out, 0, false) == static_cast<int>(text.size());
}

// A plain range test, so CP437 bytes from 80h up, which may be negative as char, simply count as
// no digits.
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Length of the text without trailing blanks.
int trimmed_length(const std::string& s) {
    int n = static_cast<int>(s.size());
    while (n > 0 && s[n - 1] == ' ') --n;
    return n;
}

// Result of a failed check: offending position.
struct Fail {
    // `at` is an index into the working text and has a meaning only when `ok` is false.
    bool ok;
    int at;
};
constexpr Fail kOk{true, 0};

// Reads blanks, an optional sign and a number; `pos` advances. False when no digit is found.
bool read_number(const std::string& s, size_t& pos, double& value) {
    while (pos < s.size() && s[pos] == ' ') ++pos;
    bool negative = false;
    // The sign must touch its number: in "- 5" the blank after the sign ends the reading before a
    // digit is found. A second sign after an operator is fine, so "3--2" gives 5.
    if (pos < s.size() && (s[pos] == '-' || s[pos] == '+')) negative = s[pos++] == '-';
    bool any = false;
    double v = 0;
    while (pos < s.size() && is_digit(s[pos])) {
        v = v * 10 + (s[pos++] - '0');
        any = true;
    }
    // Comma and point are both accepted on input whatever the field's flags say. Digits may be
    // missing on one side (",5" is 0.5), but a separator alone leaves `any` false.
    if (pos < s.size() && (s[pos] == ',' || s[pos] == '.')) {
        ++pos;
        double scale = 0.1;
        while (pos < s.size() && is_digit(s[pos])) {
            v += (s[pos++] - '0') * scale;
            scale /= 10;
            any = true;
        }
    }
    while (pos < s.size() && s[pos] == ' ') ++pos;
    value = negative ? -v : v;
    return any;
}

// Expects a value of zero or more; 0 counts as one digit, 1234 as four.
int digits_of(double whole) {
    int n = 1;
    while (whole >= 10) {
        whole /= 10;
        ++n;
    }
    return n;
}

// Evaluates one number or a single operation on two numbers, then writes the result right-aligned
// over the input. Operations do not chain: "1+2+3" is refused at index 3, the second plus. The
// text is replaced only after the last test, so refused input stays as typed.
Fail check_number(FieldEditState& st) {
    std::string& s = st.work;
    const int length = st.field.length;
    size_t pos = 0;
    double a = 0;
    if (!read_number(s, pos, a)) return {false, static_cast<int>(pos)};
    // strchr also finds the terminating zero of its list, hence the extra test for a zero byte in
    // the text.
    if (pos < s.size() && std::strchr("+-*/", s[pos]) && s[pos] != '\0') {
        const char op = s[pos++];
        // Remembered so that a missing second operand or a division by zero puts the cursor just
        // behind the operator: index 2 for "1/0".
        const size_t at = pos;
        double b = 0;
        if (!read_number(s, pos, b)) return {false, static_cast<int>(at)};
        switch (op) {
            case '+':
                a += b;
                break;
            case '-':
                a -= b;
                break;
            case '*':
                a *= b;
                break;
            default:
                if (b == 0) return {false, static_cast<int>(at)};
                a /= b;
        }
    }
    if (pos < s.size()) return {false, static_cast<int>(pos)};
    const int decimals = st.field.single;
    const bool negative = a < 0;
    // The sign is tested on the result, so an unsigned field takes "-3+5" but refuses "3-5".
    if (negative && st.field.type == kFieldNumber) return {false, 0};
    double mag = std::fabs(a);
    // Below 1e15 a double still holds every whole number exactly; infinite results are refused as
    // well.
    if (!std::isfinite(mag) || mag >= 1e15) return {false, 0};
    const int sign = negative ? 1 : 0;
    int places = decimals;
    if (decimals == 99) {
        // 99 decimals means as many as fit. One cell stays free on the left, and sign, whole
        // digits and separator take theirs: 1,250 in a field of length 10 leaves 10-1-0-1-1 = 7
        // places.
        places = length - 1 - sign - digits_of(std::floor(mag)) - 1;
        if (places < 0) places = 0;
        if (places > 9) places = 9;
    }
    // With no places the value is still rounded to one decimal, so that the next test can see a
    // fraction: 2.5 is refused in a whole-number field, while 2.04 becomes 2.0 and passes.
    const int test_places = places == 0 ? 1 : places;
    const double scale = std::pow(10.0, test_places);
    mag = std::round(mag * scale) / scale;
    if (decimals == 0 && mag != std::floor(mag)) return {false, 0};
    if (places == 0) mag = std::round(mag);
    char buf[64];
    // The minus is dropped when rounding has left zero, so -0,001 with two places is stored as
    // 0,00.
    std::snprintf(buf, sizeof buf, "%s%.*f", negative && mag != 0 ? "-" : "", places, mag);
    std::string text = buf;
    const char separator = (st.field.flags & kFlPoint) ? '.' : ',';
    const size_t point = text.find('.');
    if (point != std::string::npos) text[point] = separator;
    // Needs a separator in the text, otherwise 100 would shrink to 1. "3,0000000" loses its zeros
    // and then the bare separator, leaving "3".
    if (decimals == 99 && point != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == separator) text.pop_back();
    }
    // One cell stays blank on the left, so "9999" does not fit a field of length 4.
    if (static_cast<int>(text.size()) > length - 1) return {false, 0};
    s.assign(static_cast<size_t>(length) - text.size(), ' ');
    s += text;
    return kOk;
}

// Up to three numbers below 100 separated by non-digits; false when none or one is too big.
bool read_three(const std::string& s, int (&n)[3], int& bad_at) {
    // Numbers left out count as zero, which lets "7:5" become 07:05:00.
    n[0] = n[1] = n[2] = 0;
    int count = 0;
    size_t i = 0;
    while (i < s.size()) {
        if (!is_digit(s[i])) {
            ++i;
            continue;
        }
        if (count == 3) {
            bad_at = static_cast<int>(i);
            return false;
        }
        int v = 0;
        const size_t start = i;
        while (i < s.size() && is_digit(s[i])) {
            v = v * 10 + (s[i++] - '0');
            // Tested after each digit, so a long run of digits cannot overflow `v`. The position
            // reported is the start of the number.
            if (v >= 100) {
                bad_at = static_cast<int>(start);
                return false;
            }
        }
        n[count++] = v;
    }
    bad_at = 0;
    return count > 0;
}

// Keeps the length of the working text: a longer text is cut, a shorter one padded with blanks.
void put_formatted(FieldEditState& st, const char* text) {
    std::string& s = st.work;
    for (size_t i = 0; i < s.size(); ++i) s[i] = i < std::strlen(text) ? text[i] : ' ';
}

Fail check_time(FieldEditState& st) {
    int n[3];
    int bad = 0;
    if (!read_three(st.work, n, bad)) return {false, bad};
    if (n[0] > 23) return {false, 0};
    if (n[1] > 59 || n[2] > 59) return {false, 3};
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", n[0], n[1], n[2]);
    put_formatted(st, buf);
    return kOk;
}

Fail check_date(FieldEditState& st) {
    int n[3];
    int bad = 0;
    if (!read_three(st.work, n, bad)) return {false, bad};
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", n[0], n[1], n[2]);
    // Adding zero days serves as the validity test. A missing year counts as 00, so "29.2" becomes
    // 29.02.00, which exists.
    if (add_days_to_date(buf, 0) < 0) return {false, 0};
    put_formatted(st, buf);
    return kOk;
}

bool file_name_char(uint8_t c, bool wildcards) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(static_cast<char>(c))) {
        return true;
    }
    // The zero byte is excluded because strchr would find the terminator of the list.
    if (std::strchr("!#$%&'()-@^_`", c) && c != 0) return true;
    if (std::string_view("\x80\x87\x8E\x84\x8F\x86\x92\x91\x99\x94\x9A\x81")
            .find(static_cast<char>(c)) != std::string_view::npos) {
        return true;
    }
    if (c >= 0xA4 && c != 0xFF) return true;
    return wildcards && (c == '*' || c == '?');
}

// Accepts an optional drive letter, a name of one to eight characters and an extension of up to
// three. A directory is refused because the backslash is no file name character; so is a blank
// inside the name.
Fail check_file_name(FieldEditState& st) {
    const std::string& s = st.work;
    const int n = trimmed_length(s);
    const bool wild = st.field.flags & kFlWildcards;
    int i = 0;
    if (n >= 2 && s[1] == ':') {
        const char d = s[0];
        if (!((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z'))) return {false, 0};
        i = 2;
    }
    int name = 0, ext = 0;
    bool point = false;
    for (; i < n; ++i) {
        const uint8_t c = static_cast<uint8_t>(s[i]);
        if (c == '.') {
            if (point || name == 0) return {false, i};
            point = true;
            continue;
        }
        if (!file_name_char(c, wild)) return {false, i};
        // Counts and tests in one step: the ninth character of a name is refused at its own index,
        // 8 for "ABCDEFGHI.TXT".
        if (point ? ++ext > 3 : ++name > 8) return {false, i};
    }
    if (name == 0) return {false, i};
    return kOk;
}

// The mask is read for each cell of the text and so must be at least as long. A and N refuse
// blanks, so those cells must be filled.
Fail check_mask(FieldEditState& st) {
    const char* mask = st.field.extra;
    const std::string& s = st.work;
    for (size_t i = 0; i < s.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(s[i]);
        bool ok = false;
        switch (mask[i]) {
            case 'A':
                ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0x80 && c <= 0xA5);
                break;
            case 'N':
                ok = is_digit(static_cast<char>(c));
                break;
            case 'Z':
                ok = true;
                break;
            default:
                ok = static_cast<char>(c) == mask[i];
        }
        if (!ok) return {false, static_cast<int>(i)};
    }
    return kOk;
}

Fail check_type(FieldEditState& st) {
    std::string& s = st.work;
    switch (st.field.type) {
        case kFieldText:
            // The set is applied to the padding too: a text shorter than the field passes only if
            // the set contains a blank.
            if (st.field.extra) {
                for (size_t i = 0; i < s.size(); ++i) {
                    if (!std::strchr(st.field.extra, s[i]) || s[i] == '\0') {
                        return {false, static_cast<int>(i)};
                    }
                }
            }
            return kOk;
        case kFieldNumber:
        case kFieldSigned:
            return check_number(st);
        case kFieldYesNo: {
            // Only the first character decides, so "Ja" passes.
            const char c = s.empty() ? ' ' : s[0];
            return {c == 'j' || c == 'J' || c == 'n' || c == 'N', 0};
        }
        case kFieldFileName:
            return check_file_name(st);
        case kFieldTime:
            return check_time(st);
        case kFieldDate:
            return check_date(st);
        case kFieldMasked:
            return check_mask(st);
        case kFieldHex:
            for (size_t i = 0; i < s.size(); ++i) {
                const char c = s[i];
                if (!(c == ' ' || is_digit(c) || (c >= 'a' && c <= 'f') ||
                      (c >= 'A' && c <= 'F'))) {
                    return {false, static_cast<int>(i)};
                }
            }
            return kOk;
        case kFieldKeyText:
            return {key_text_check(s.substr(0, trimmed_length(s))), 0};
        default:
            return kOk;
    }
}

}  // namespace

// Called without a null test by `check_type`, so a replacement must be a real function.
KeyTextCheck key_text_check = default_key_text_check;

uint8_t to_upper437(uint8_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 32);
    const size_t i = kLowerAccents.find(static_cast<char>(c));
    return i == std::string_view::npos ? c : static_cast<uint8_t>(kUpperAccents[i]);
}

uint8_t to_lower437(uint8_t c) {
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c + 32);
    const size_t i = kUpperAccents.find(static_cast<char>(c));
    return i == std::string_view::npos ? c : static_cast<uint8_t>(kLowerAccents[i]);
}

int check_field_text(FieldEditState& st) {
    // Comes before the type check, so an empty optional field stays blank and is not reformatted.
    if ((st.field.flags & kFlBlankOk) && trimmed_length(st.work) == 0) return 1;
    const Fail f = check_type(st);
    if (f.ok) return 1;
    // A check may report the index just past the text: a blank number field of length 10 reports
    // 10, and the cursor goes to 9.
    st.cursor = clamp_to_range(f.at, 0, st.field.length - 1);
    st.anchor = -1;
    const int help = st.field.type == kFieldHex       ? 2002
                     : st.field.type == kFieldKeyText ? 2003
                                                      : 2001;
    help_reference = get_help_text(help);
    sound_bell();
    return 0;
}

void cursor_to_line_start(FieldEditState& st) {
    // The anchor keeps its value, so callers that want no selection must clear it themselves.
    st.cursor = st.sel_end = st.first = 0;
}

int32_t day_number(int day, int month, int years) {
    int before = 0;
    if (month == 2) {
        before = 31;
    } else if (month >= 3) {
        // Days before the month in a common year: March gives 317/5 - 4 = 59, December 1739/5 - 13
        // = 334.
        before = (158 * month - 157) / 5 - month - 1;
    }
    // Rounding up counts the leap day of each finished leap year: one year after 1980 gives 366,
    // four years 1461. The leap day of the current year is added below from March on. Every fourth
    // year is a leap year through 2079, 2000 included.
    int32_t n = day + before + static_cast<int32_t>(std::ceil(365.25 * years));
    if (years % 4 == 0 && month >= 3) ++n;
    return n;
}

void date_of_day_number(int32_t number, int& day, int& month, int& years) {
    // An estimate only; the two loops move it to the year whose first day is the last one not
    // after `number`.
    years = static_cast<int>(std::floor((number - 1) / 365.25));
    while (day_number(1, 1, years) > number) --years;
    while (day_number(1, 1, years + 1) <= number) ++years;
    month = 1;
    while (month < 12 && day_number(1, month + 1, years) <= number) ++month;
    day = number - day_number(1, month, years) + 1;
}

int32_t add_days_to_date(char* text, int16_t days) {
    if (!text) return -1;
    for (int i = 0; i < 8; ++i) {
        if (text[i] == '\0') return -1;
        // Only the first eight characters are looked at; what follows them is neither tested nor
        // changed.
        if (i == 2 || i == 5 ? text[i] != '.' : !is_digit(text[i])) return -1;
    }
    const int d = (text[0] - '0') * 10 + text[1] - '0';
    const int m = (text[3] - '0') * 10 + text[4] - '0';
    const int yy = (text[6] - '0') * 10 + text[7] - '0';
    if (m < 1 || m > 12 || d < 1) return -1;
    const int years = yy >= 80 ? yy - 80 : yy + 20;
    // An impossible day runs on into the next month, so the way back exposes it: 29.02.81 gives
    // number 426, which comes back as 01.03.81 and is refused.
    const int32_t n = day_number(d, m, years);
    int d2 = 0, m2 = 0, y2 = 0;
    date_of_day_number(n, d2, m2, y2);
    if (d2 != d || m2 != m || y2 != years) return -1;
    const int32_t r = n + days;
    date_of_day_number(r, d2, m2, y2);
    if (r < 1 || y2 > 99) return -1;
    char buf[12];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", d2, m2, (y2 + 80) % 100);
    std::memcpy(text, buf, 8);
    // Day 1, 1 January 1980, was a Tuesday, so the remainder is already the weekday counted from
    // Monday.
    return r % 7;
}

}  // namespace tui
