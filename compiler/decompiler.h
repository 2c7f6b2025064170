// The decompiler: writes the source of a key-table image, checked by compiling it back before
// it is handed out.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ktbc {

// What the compiled source must reproduce.
enum class Match {
    kBytes,  // the image itself, byte for byte
    kTable,  // the table the reader loads from it (keys and settings), whatever the layout
};

struct Decompiled {
    bool ok = false;
    std::string source;  // when ok
    std::string error;   // when not: what the source language cannot express, one per line
};

// The source for `image`. `title` goes into the first comment line.
Decompiled decompile(std::span<const uint8_t> image, Match match, std::string_view title);

}  // namespace ktbc
