// In-memory compilation: the source is read through a memory stream and the diagnostics are
// collected in another.
#include "compiler/compile_text.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "compiler/driver.h"
#include "compiler/image_writer.h"

namespace ktbc {

CompiledText compile_text(std::string_view source, const Converter& convert, Encoding encoding) {
    CompiledText result;
    char* text = nullptr;
    size_t text_size = 0;
    FILE* out = ::open_memstream(&text, &text_size);
    if (out == nullptr) return result;
    auto c = std::make_unique<Compiler>();
    c->out = out;
    c->convert = convert;
    c->encoding = encoding;
    reset_compiler(*c);

    // fmemopen refuses an empty buffer; an empty source reads like a lone newline.
    std::string copy = source.empty() ? std::string("\n") : std::string(source);
    if (FILE* in = ::fmemopen(copy.data(), copy.size(), "r")) {
        compile_source(*c, in);
        std::fclose(in);
    }
    std::fclose(out);
    result.diagnostics.assign(text, text_size);
    std::free(text);
    result.errors = c->errors;
    for (size_t at = result.diagnostics.find("WARNING"); at != std::string::npos;
         at = result.diagnostics.find("WARNING", at + 1))
        ++result.warnings;
    result.fits = layout_image(c->image, result.image);
    if (!result.fits) result.image.clear();
    return result;
}

}  // namespace ktbc
