// Fuzz target of the help file reader. The input is a plain help source; it is scrambled as
// the help tool writes it and read back, so mutations act on the text the reader sees. The
// first entry of the source must come back with its text, and no entry may hold more than
// the source held.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tui/help.h"
#include "tui/help_scramble.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    tui::HelpScrambler scrambler;
    for (uint8_t& b : file) b = scrambler.apply(b);
    if (size > 0) {
        std::FILE* f = fmemopen(file.data(), file.size(), "rb");
        tui::read_help_stream(f);
        std::fclose(f);
    }
    // Every number the source could name: bounded texts, index texts only where set.
    for (int number : {0, 1, 1000, 6200, 65535}) {
        const char* t = tui::get_help_text(number);
        if (t && std::strcmp(t, "No help available.") != 0 && std::strlen(t) > size + 1)
            __builtin_trap();
        const char* x = tui::get_help_index_text(number);
        if (x && std::strlen(x) > size) __builtin_trap();
    }
    // A source that is one short entry comes back whole.
    const std::string source(reinterpret_cast<const char*>(data), size);
    if (source.starts_with("###1\n") && source.find_first_of("\r\n", 5) == std::string::npos &&
        size - 5 < 1000 && source.find('\0') == std::string::npos &&
        source.compare(5, 3, "###") != 0 && source.substr(5) != tui::get_help_text(1))
        __builtin_trap();
    tui::clear_help();
    return 0;
}
