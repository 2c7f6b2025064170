// Fuzz target of the decompiler: any bytes as an image. A source it hands out must compile
// back to the same image byte for byte, or (for the table match) to an image the editor's
// reader loads as the same table.
#include <cstdint>
#include <span>
#include <vector>

#include "compiler/compile_text.h"
#include "compiler/decompiler.h"
#include "core/image_reader.h"
#include "core/image_writer.h"
#include "core/key_table.h"
#include "core/settings.h"
#include "keytext/text_to_content.h"

using namespace core;

using namespace keytext;

namespace {

// The table the reader makes of `image`, as the editor saves it.
std::vector<uint8_t> as_loaded(std::span<const uint8_t> image) {
    reset_settings();
    load_table_from_image(image, kReadAll);
    std::vector<uint8_t> out(ktb_table_size(), 0);
    build_image(out);
    clear_table();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 8193) return 0;
    const bool same_table = data[0] & 1;
    const std::span<const uint8_t> image(data + 1, size - 1);
    const ktbc::Decompiled d =
        ktbc::decompile(image, same_table ? ktbc::Match::kTable : ktbc::Match::kBytes, "fuzz");
    if (!d.ok) return 0;
    const ktbc::CompiledText c =
        ktbc::compile_text(d.source, {text_to_scan_codes, ascii_string_to_bin});
    if (!c.fits || c.errors != 0) __builtin_trap();
    if (same_table ? as_loaded(c.image) != as_loaded(image)
                   : !std::equal(image.begin(), image.end(), c.image.begin(), c.image.end()))
        __builtin_trap();
    return 0;
}
