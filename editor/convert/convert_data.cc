// The ASCII convert table's entries, their packing and their text file form.
#include "editor/convert/convert_data.h"

#include <cstdio>

#include "core/settings.h"
#include "editor/keys/hex_content.h"

using namespace core;

namespace editor {

std::array<uint8_t, kConvertEntries> convert_chars{};
std::array<std::array<uint8_t, kConvertCodes + 1>, kConvertEntries> convert_codes{};

namespace {

bool exists(int i) {
    const auto& e = convert_codes[static_cast<size_t>(i)];
    return e[1] != 0 && e[0] >= 1 && e[0] <= kConvertCodes;
}

// Finds "ASCII(" in any case; npos when the line has none.
size_t find_ascii(std::string_view line) {
    constexpr std::string_view kWord = "ASCII(";
    for (size_t i = 0; i + kWord.size() <= line.size(); ++i) {
        size_t k = 0;
        while (k < kWord.size() && (line[i + k] & ~0x20) == (kWord[k] & ~0x20)) ++k;
        if (k == kWord.size()) return i + kWord.size();
    }
    return std::string_view::npos;
}

}  // namespace

int unpack_convert_table() {
    convert_chars = {};
    convert_codes = {};
    size_t at = 0;
    int n = 0;
    const size_t size = ascii_conversion_string.size();
    while (at < size && ascii_conversion_string[at] != 0 && n < kConvertEntries) {
        const int count = at + 1 < size ? ascii_conversion_string[at + 1] : 0;
        if (count < 1 || count > kConvertCodes || at + 2 + static_cast<size_t>(count) > size) {
            // Malformed: a count that reaches past the string or is no count at all.
            ascii_conversion_string[0] = 0;
            convert_chars = {};
            convert_codes = {};
            return 0;
        }
        // An entry whose first code is 00 does not exist in the arrays (and would not be
        // packed again): it is left out, so the entries behind it are shown and kept.
        if (ascii_conversion_string[at + 2] == 0) {
            at += 2 + static_cast<size_t>(count);
            continue;
        }
        convert_chars[static_cast<size_t>(n)] = ascii_conversion_string[at];
        auto& e = convert_codes[static_cast<size_t>(n)];
        e[0] = static_cast<uint8_t>(count);
        for (int k = 0; k < count; ++k)
            e[static_cast<size_t>(k + 1)] = ascii_conversion_string[at + 2 + k];
        at += 2 + static_cast<size_t>(count);
        ++n;
    }
    return n;
}

int pack_convert_table() {
    std::array<uint8_t, 256> packed{};
    size_t at = 0;
    int n = 0;
    for (int j = 0; j < kConvertEntries && at <= 250; ++j) {
        // An entry left without codes is dropped, and the ones behind it move up; a character
        // 0 would end the string.
        if (!exists(j) || convert_chars[static_cast<size_t>(j)] == 0) continue;
        const auto& e = convert_codes[static_cast<size_t>(j)];
        packed[at++] = convert_chars[static_cast<size_t>(j)];
        packed[at++] = e[0];
        for (int k = 1; k <= e[0]; ++k) packed[at++] = e[static_cast<size_t>(k)];
        ++n;
    }
    ascii_conversion_string = packed;
    return n;
}

int convert_entry_count() {
    int n = 0;
    while (n < kConvertEntries && exists(n)) ++n;
    return n;
}

void delete_convert_entry(int index) {
    if (index < 0 || index >= kConvertEntries) return;
    for (int j = index; j + 1 < kConvertEntries; ++j) {
        convert_chars[static_cast<size_t>(j)] = convert_chars[static_cast<size_t>(j + 1)];
        convert_codes[static_cast<size_t>(j)] = convert_codes[static_cast<size_t>(j + 1)];
    }
    convert_chars[kConvertEntries - 1] = 0;
    convert_codes[kConvertEntries - 1] = {};
}

std::string convert_file_text() {
    std::string text;
    const int n = convert_entry_count();
    for (int j = 0; j < n; ++j) {
        char part[16];
        std::snprintf(part, sizeof part, "ASCII(%02X) =", convert_chars[static_cast<size_t>(j)]);
        text += part;
        const auto& e = convert_codes[static_cast<size_t>(j)];
        for (int k = 1; k <= e[0]; ++k) {
            std::snprintf(part, sizeof part, " %02X", e[static_cast<size_t>(k)]);
            text += part;
        }
        text += " \n";
    }
    return text;
}

int read_convert_file_text(std::string_view text) {
    std::array<uint8_t, kConvertEntries> chars{};
    std::array<std::array<uint8_t, kConvertCodes + 1>, kConvertEntries> codes{};
    int entries = 0;
    int line_number = 0;
    while (!text.empty()) {
        ++line_number;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.find_first_not_of(" \t\r\x1A") == std::string_view::npos) continue;
        size_t at = find_ascii(line);
        if (at == std::string_view::npos) return line_number;
        // The character: the hex digits up to ")", other characters skipped.
        const size_t close = line.find(')', at);
        if (close == std::string_view::npos) return line_number;
        unsigned ch = 0;
        for (size_t i = at; i < close; ++i) {
            if (hex_digit(line[i]) >= 0) ch = ch * 16 + static_cast<unsigned>(hex_digit(line[i]));
            if (ch > 0xFF) return line_number;
        }
        if (ch == 0) return line_number;
        // The scan codes: a value ends at a blank or the line's end; 00 is skipped, other
        // characters such as "=" too.
        std::array<uint8_t, kConvertCodes + 1> entry{};
        unsigned value = 0;
        bool digits = false;
        for (size_t i = close + 1; i <= line.size(); ++i) {
            const char c = i < line.size() ? line[i] : ' ';
            if (hex_digit(c) >= 0) {
                value = value * 16 + static_cast<unsigned>(hex_digit(c));
                if (value > 0xFF) return line_number;
                digits = true;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                if (digits && value != 0 && entry[0] < kConvertCodes)
                    entry[++entry[0]] = static_cast<uint8_t>(value);
                value = 0;
                digits = false;
            }
        }
        if (entry[0] > 0 && entries < kConvertEntries) {
            chars[static_cast<size_t>(entries)] = static_cast<uint8_t>(ch);
            codes[static_cast<size_t>(entries)] = entry;
            ++entries;
        }
    }
    convert_chars = chars;
    convert_codes = codes;
    return 0;
}

int parse_scan_code_text(std::string_view text, std::array<uint8_t, kConvertCodes>& codes) {
    codes = {};
    int n = 0;
    size_t i = 0;
    while (n < kConvertCodes) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i >= text.size() || hex_digit(text[i]) < 0) break;
        int value = hex_digit(text[i++]);
        if (i < text.size() && hex_digit(text[i]) >= 0) value = value * 16 + hex_digit(text[i++]);
        if (value == 0) break;  // 00 ends the list
        codes[static_cast<size_t>(n++)] = static_cast<uint8_t>(value);
        if (i < text.size() && text[i] != ' ') break;  // any other character ends it
    }
    return n;
}

}  // namespace editor
