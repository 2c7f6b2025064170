// Command-line words of the transfer tools: which words are options and what they say, file
// names formed the DOS way, and the hexadecimal reading of KBSEND's parameters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tools {

// One command-line word. An option begins with "-", or with "/" when the word holds no
// further "/" (so "/tmp/a.ktb" stays a file name); "-h" stands for "/?"; "-" alone is a file
// name, standard output. With `path_option`, a word that begins with "/S:" (any case) is an
// option whatever follows, so the safe write's backup may be any path ("/S:backups/old",
// "/S:/var/ktb/old"). The "--" words are the shared start's (cli::long_options), before any
// word is classified.
struct Word {
    bool option = false;
    std::string text;  // an option without its leading "/" or "-"; else the word itself
    // The option's letter, upper-cased ('\0' for an empty option).
    char letter() const;
};
Word classify(std::string_view arg, bool path_option = false);

// How a tool adds the default extension to a file name.
enum class ExtensionRule {
    last_component,  // ".KTB" unless the last path component holds a point
    any_point,       // ".KTB" unless the name holds a point anywhere (KBREAD)
};
// The name upper-cased, with ".KTB" added by `rule`; "-" stays "-".
std::string form_file_name(std::string_view name, ExtensionRule rule);

// Reads a word as scanf("%x") does: leading blanks, an optional sign, an optional "0x", then
// hexadecimal digits. The value wraps at 32 bits. Empty when no digit could be read.
std::optional<uint32_t> scan_hex(std::string_view word);

}  // namespace tools
