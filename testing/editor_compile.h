// Test helper: a source compiled in process by the compiler library, with the editor's text
// conversions, into the image it lays out.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "compiler/context.h"
#include "compiler/driver.h"
#include "compiler/image_writer.h"
#include "keytext/text_to_content.h"

namespace editor_test {

struct Compiled {
    std::vector<uint8_t> image;
    std::string diagnostics;  // what the compiler printed
    int errors = 0;
    bool laid_out = false;  // the image fitted
};

inline Compiled compile(std::string source) {
    Compiled result;
    char* diag = nullptr;
    size_t diag_size = 0;
    ktbc::Compiler c;
    c.out = open_memstream(&diag, &diag_size);
    c.convert.scan_codes = keytext::text_to_scan_codes;
    c.convert.characters = keytext::ascii_string_to_bin;
    ktbc::reset_compiler(c);
    FILE* in = fmemopen(source.data(), source.size(), "r");
    ktbc::compile_source(c, in);
    std::fclose(in);
    std::fclose(c.out);
    result.diagnostics.assign(diag, diag_size);
    std::free(diag);
    result.errors = c.errors;
    result.laid_out = ktbc::layout_image(c.image, result.image);
    return result;
}

}  // namespace editor_test
