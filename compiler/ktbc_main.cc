// ktbc: compiles a .KTS key-table source into a .KTB image.
#include <cstdio>

#include "compiler/driver.h"
#include "keytext/text_to_content.h"

int main(int argc, char** argv) {
    ktbc::Converter convert;
    convert.scan_codes = ASCII_to_Scancode;
    convert.characters = ASCII_String_to_BIN;
    int code = ktbc::run_ktbc(argc, argv, stdout, stderr, convert);
    std::fflush(stdout);
    return code;
}
