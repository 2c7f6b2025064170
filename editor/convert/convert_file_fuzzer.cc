// Fuzz target of the ASCII convert table's two readers: its text file (first byte even) and
// its stored string as an image brings it (first byte odd). A text that reads must write a
// text that reads and writes the same text again; entries packed into the string must unpack
// to themselves (when all can be stored) and pack to the same string, and any stored string
// must unpack without fault.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "editor/convert/convert_data.h"

using namespace core;

using namespace editor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    convert_chars.fill(0);
    for (auto& e : convert_codes) e.fill(0);
    ascii_conversion_string.fill(0);
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        std::copy_n(rest.begin(), std::min(rest.size(), ascii_conversion_string.size()),
                    ascii_conversion_string.begin());
        const int n = unpack_convert_table();
        if (n < 0 || n > kConvertEntries || n != convert_entry_count()) __builtin_trap();
    } else if (read_convert_file_text(rest) != 0) {
        return 0;
    }
    // What the arrays hold now must survive the text file and the stored string.
    // A scan code 00 (which a stored string may hold) is written but skipped when loading.
    const std::string text = convert_file_text();
    const bool zero_code = text.find(" 00") != std::string::npos;
    if (read_convert_file_text(text) != 0) __builtin_trap();
    if (zero_code) return 0;
    if (convert_file_text() != text) __builtin_trap();
    bool storable = true;
    for (int i = 0; i < convert_entry_count(); ++i)
        storable = storable && convert_chars[i] != 0 && convert_codes[i][0] >= 1;
    pack_convert_table();
    const auto packed = ascii_conversion_string;
    const int n = unpack_convert_table();
    if (n > kConvertEntries || (storable && convert_file_text() != text)) __builtin_trap();
    pack_convert_table();
    if (ascii_conversion_string != packed) __builtin_trap();
    return 0;
}
