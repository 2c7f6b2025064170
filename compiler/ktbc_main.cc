// ktbc: compiles a .KTS key-table source into a .KTB image; with --decompile writes the source
// of an image.
#include <cstdio>
#include <cstring>

#include "compiler/decompile_main.h"
#include "compiler/driver.h"
#include "keytext/text_to_content.h"

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--decompile") == 0)
        return ktbc::run_decompile(argc, argv, stdout, stderr);
    ktbc::Converter convert;
    convert.scan_codes = ASCII_to_Scancode;
    convert.characters = ASCII_String_to_BIN;
    int code = ktbc::run_ktbc(argc, argv, stdout, stderr, convert);
    std::fflush(stdout);
    return code;
}
