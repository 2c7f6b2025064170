// Fuzz target for the image reader: any bytes must load without fault, and a loaded table must
// save, load and save again to the same image; merging and settings-only reads must not fault.
// Built with libFuzzer under clang; otherwise a small main runs it over the files named on the
// command line.
#include <cstdint>
#include <vector>

#include "core/image_reader.h"
#include "core/image_writer.h"
#include "core/key_table.h"
#include "core/settings.h"

using namespace core;

namespace {

std::vector<uint8_t> save() {
    std::vector<uint8_t> out(ktb_table_size(), 0);
    build_image(out);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_settings();
    load_table_from_image(data, static_cast<int>(size < 0x10000 ? size : 0x10000), kReadAll);
    const std::vector<uint8_t> first = save();
    if (first.size() <= 0xFFFF) {  // larger tables cannot hold their own offsets
        load_table_from_image(first, kReadAll);
        if (save() != first) __builtin_trap();
    }
    // Merging the image into a table that holds keys, and reading the settings alone.
    load_table_from_image(data, static_cast<int>(size < 0x10000 ? size : 0x10000),
                          kReadKeys | kReadMerge);
    load_table_from_image(data, static_cast<int>(size < 0x10000 ? size : 0x10000), kReadSettings);
    save();
    clear_table();
    return 0;
}
