// Command-line words of the transfer tools.
#include "tools/tool_args.h"

#include <cctype>

namespace tools {

namespace {
char upper(char c) {
    // The cast keeps bytes from 0x80 up out of toupper's undefined range where char is signed.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = upper(c);
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

char Word::letter() const {
    return text.empty() ? '\0' : upper(text[0]);
}

Word classify(std::string_view arg, bool path_option) {
    // Must precede the general "-" rule, which would give "h"; the match is exact, so "-H" becomes
    // the option "H".
    if (arg == "-h") return {true, "?"};
    if (arg == "-") return {false, "-"};  // standard output as a file name
    // Tested before the slash rule below, which would take "/S:/var/ktb/old" for a file name
    // because of its second slash. A bare "/S:" is too short here and becomes the option "S:"
    // there.
    if (path_option && arg.size() > 3 && arg[0] == '/' && upper(arg[1]) == 'S' && arg[2] == ':')
        return {true, std::string(arg.substr(1))};
    if (!arg.empty() && arg[0] == '-') return {true, std::string(arg.substr(1))};
    if (!arg.empty() && arg[0] == '/' && arg.find('/', 1) == std::string_view::npos)
        return {true, std::string(arg.substr(1))};
    return {false, std::string(arg)};
}

std::string form_file_name(std::string_view name, ExtensionRule rule) {
    if (name == "-") return "-";
    std::string s;
    s.reserve(name.size() + 4);
    for (char c : name) s.push_back(upper(c));
    // This view points into s, so s must not grow until the search for a point is done.
    std::string_view tail = s;
    if (rule == ExtensionRule::last_component) {
        const size_t sep = tail.find_last_of("/\\");
        if (sep != std::string_view::npos) tail.remove_prefix(sep + 1);
    }
    if (tail.find('.') == std::string_view::npos) s += ".KTB";
    return s;
}

std::optional<uint32_t> scan_hex(std::string_view w) {
    size_t i = 0;
    while (i < w.size() && std::isspace(static_cast<unsigned char>(w[i]))) ++i;
    bool negative = false;
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) negative = w[i++] == '-';
    // "0x" introduces the digits only when a digit follows; else the "0" alone is the number.
    if (i + 2 < w.size() && w[i] == '0' && upper(w[i + 1]) == 'X' && hex_digit(w[i + 2]) >= 0)
        i += 2;
    uint32_t v = 0;
    bool any = false;
    // Unsigned arithmetic drops the high digits: "123456789AB" leaves 0x456789AB. The first
    // character that is no digit ends the number, so "12zz" gives 0x12.
    for (; i < w.size() && hex_digit(w[i]) >= 0; ++i, any = true)
        v = v * 16 + static_cast<uint32_t>(hex_digit(w[i]));
    if (!any) return std::nullopt;
    // The negation wraps too, so "-1" gives 0xFFFFFFFF.
    return negative ? 0u - v : v;
}

}  // namespace tools
