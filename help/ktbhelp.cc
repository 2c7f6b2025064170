// ktbhelp: writes a scrambled help file from its plain text source.
//   ktbhelp SOURCE OUTPUT
// The source is the help text itself (CP437 bytes): "###n" or "###n:index text" lines start
// entries, every other line belongs to the entry above it. The output is written by the file
// policy, so an old help file stays until the new one is complete.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/files.h"
#include "tui/help_scramble.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ktbhelp SOURCE OUTPUT\n");
        return 2;
    }
    std::vector<uint8_t> text;
    if (const int err = platform::read_file(argv[1], text, SIZE_MAX)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], platform::error_text(err).c_str());
        return 1;
    }
    tui::HelpScrambler scrambler;
    for (uint8_t& c : text) c = scrambler.apply(c);
    if (const int err = platform::write_file_atomic(argv[2], text, argv[1])) {
        std::fprintf(stderr, "%s: %s\n", argv[2], platform::error_text(err).c_str());
        return 1;
    }
    return 0;
}
