// Fuzz target of the compiler: arbitrary bytes compiled as a source and laid out as an image.
// An image that fits must be as long as its size field says and no longer than the type's
// capacity, and the editor's reader must load it into a table that saves, loads and saves
// again to the same image.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "compiler/context.h"
#include "compiler/driver.h"
#include "compiler/image_writer.h"
#include "core/image_layout.h"
#include "core/image_reader.h"
#include "core/image_writer.h"
#include "core/key_table.h"
#include "core/settings.h"
#include "keytext/text_to_content.h"

using namespace core;

using namespace keytext;

namespace {

std::vector<uint8_t> save() {
    std::vector<uint8_t> out(ktb_table_size(), 0);
    build_image(out);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FILE* sink = std::fopen("/dev/null", "w");
    auto c = std::make_unique<ktbc::Compiler>();
    c->out = sink;
    c->convert.scan_codes = text_to_scan_codes;
    c->convert.characters = ascii_string_to_bin;
    ktbc::reset_compiler(*c);
    std::vector<uint8_t> copy(data, data + size);
    FILE* source =
        size == 0 ? std::fopen("/dev/null", "rb") : fmemopen(copy.data(), copy.size(), "rb");
    ktbc::compile_source(*c, source);
    std::fclose(source);
    std::vector<uint8_t> image;
    if (!ktbc::layout_image(c->image, image)) return 0;  // reported as too large
    const size_t field = image[image::kSizeField] << 8 | image[image::kSizeField + 1];
    if (field != image.size() || image.size() > static_cast<size_t>(c->image.capacity))
        __builtin_trap();

    reset_settings();
    load_table_from_image(image, kReadAll);
    const std::vector<uint8_t> first = save();
    load_table_from_image(first, kReadAll);
    if (save() != first) __builtin_trap();
    clear_table();
    return 0;
}
