// Compiles a source held in memory, as ktbc would compile it from a file, without writing an
// image file: for the tools that check a source against an image.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/context.h"

namespace ktbc {

struct CompiledText {
    bool fits = false;           // the image fits the keyboard type's capacity
    long errors = 0;             // ERROR lines
    long warnings = 0;           // WARNING lines
    std::string diagnostics;     // every line ktbc would print after its banner, "OK" left out
    std::vector<uint8_t> image;  // the image; empty when it does not fit
};

// Compiles `source` with the text conversions of `convert`.
CompiledText compile_text(std::string_view source, const Converter& convert,
                          Encoding encoding = Encoding::kAuto);

}  // namespace ktbc
