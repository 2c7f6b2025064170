// ktbhelp: writes a scrambled help file from its plain text source.
//   ktbhelp SOURCE OUTPUT
// The source is the help text itself (CP437 bytes): "###n" or "###n:index text" lines start
// entries, every other line belongs to the entry above it. The output is written beside its
// final name and renamed over it.
#include <cstdio>
#include <string>

#include "tui/help_scramble.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ktbhelp SOURCE OUTPUT\n");
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (!in) {
        std::perror(argv[1]);
        return 1;
    }
    const std::string temp = std::string(argv[2]) + ".tmp";
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) {
        std::perror(temp.c_str());
        std::fclose(in);
        return 1;
    }
    tui::HelpScrambler scrambler;
    int c;
    bool ok = true;
    while ((c = std::fgetc(in)) != EOF) {
        if (std::fputc(scrambler.apply(static_cast<uint8_t>(c)), out) == EOF) {
            ok = false;
            break;
        }
    }
    ok = ok && !std::ferror(in);
    std::fclose(in);
    if (std::fclose(out) != 0) ok = false;
    if (!ok || std::rename(temp.c_str(), argv[2]) != 0) {
        std::perror(argv[2]);
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
