// Field lookup and number parsing on the operand text of the current line.
#include "compiler/operands.h"

#include <cstring>

#include "compiler/messages.h"

namespace ktbc {
namespace {

int hex_value(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

}  // namespace

int find_keyword(std::string_view field, std::span<const std::string_view> table, bool substring) {
    for (size_t i = 0; i < table.size(); ++i) {
        if (substring ? field.find(table[i]) != std::string_view::npos : field == table[i])
            return static_cast<int>(i);
    }
    return kNoMatch;
}

int lookup_field(Compiler& c, std::span<const std::string_view> table, bool substring) {
    char* start = c.scan;
    c.field = start;
    char* comma = std::strchr(start, ',');
    if (comma != nullptr) {
        *comma = '\0';
        c.scan = comma + 1;
    } else {
        c.scan = start + std::strlen(start);
    }
    if (*start == '\0') return kAbsent;
    return find_keyword(start, table, substring);
}

int parse_number(Compiler& c) {
    char* start = c.scan;
    c.field = start;
    if (*start == '\0') return kAbsent;
    if (*start == ',') {
        c.scan = start + 1;
        return kAbsent;
    }
    char* end = start;
    bool letter = false;
    for (; hex_value(*end) >= 0; ++end) letter |= *end >= 'A';

    bool hex = *end == 'H' || (*end != 'Z' && c.hex_base);
    int value = 0;
    if (hex) {
        if (end - start >= 3) {
            value = kAbsent;
        } else {
            for (char* p = start; p < end; ++p) value = value * 16 + hex_value(*p);
        }
    } else if (letter) {
        // Quote from the character before the number (a key string's '#' or '%' sign), but
        // never from before the operand text.
        const char* quote = start > c.line.operand_text() ? start - 1 : start;
        report_error(c, msg::kUnexpectedHexFigure, quote);
    } else {
        // Large numbers saturate; no operand has a meaning beyond a few thousand.
        constexpr long long kLimit = 1'000'000'000;
        long long v = 0;
        for (char* p = start; p < end && v <= kLimit; ++p) v = v * 10 + (*p - '0');
        value = static_cast<int>(v > kLimit ? kLimit : v);
    }
    while (*end == 'Z' || *end == 'H' || *end == ',') ++end;
    c.scan = end;
    return value;
}

}  // namespace ktbc
