// Fuzz target: compiles arbitrary bytes as a source and lays out the image. Built with clang's
// libFuzzer (KTB_FUZZ=ON); every input must finish without a crash or a sanitizer report.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "compiler/context.h"
#include "compiler/driver.h"
#include "compiler/image_writer.h"
#include "keytext/text_to_content.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FILE* sink = std::fopen("/dev/null", "w");
    auto c = std::make_unique<ktbc::Compiler>();
    c->out = sink;
    c->convert.scan_codes = ASCII_to_Scancode;
    c->convert.characters = ASCII_String_to_BIN;
    ktbc::reset_compiler(*c);
    std::vector<uint8_t> copy(data, data + size);
    FILE* source =
        size == 0 ? std::fopen("/dev/null", "rb") : fmemopen(copy.data(), copy.size(), "rb");
    ktbc::compile_source(*c, source);
    std::fclose(source);
    std::vector<uint8_t> image;
    ktbc::layout_image(c->image, image);
    return 0;
}
