// Fuzz target of KBSEND's parameter reading and the tools' command-line words. Input: words
// separated by newlines. Each word is classified; a hex word must read as scanf("%x") reads
// it (the program's original reader), for words whose digits fit 32 bits; a file name formed
// from it must end in the default extension unless its last part has a point.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "tools/tool_args.h"

namespace {

// Hex digits in the number part of `w`, as far as scanf would read them.
size_t digit_count(std::string_view w) {
    size_t n = 0;
    for (char c : w) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (hex) {
            ++n;
        } else if (c != 'x' && c != 'X' && c != '+' && c != '-' &&
                   !std::isspace(static_cast<unsigned char>(c))) {
            break;
        }
    }
    return n;
}

void check_word(const std::string& w) {
    const tools::Word word = tools::classify(w);
    if (word.option) {
        word.letter();
        return;
    }
    const auto v = tools::scan_hex(word.text);
    if (word.text.find('\0') == std::string::npos && digit_count(word.text) <= 8) {
        unsigned expected = 0;
        const bool read = std::sscanf(word.text.c_str(), "%x", &expected) == 1;
        if (read != v.has_value() || (read && *v != expected)) __builtin_trap();
    }
    const std::string name = tools::form_file_name(word.text, tools::ExtensionRule::last_component);
    const size_t sep = name.find_last_of("/\\");
    const std::string_view last =
        std::string_view(name).substr(sep == std::string::npos ? 0 : sep + 1);
    if (last.find('.') == std::string_view::npos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (;;) {
        const size_t nl = in.find('\n', start);
        check_word(in.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return 0;
}
