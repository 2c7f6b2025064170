// ktbc --decompile: the command line of the decompiler.
#pragma once

#include <cstdio>

namespace ktbc {

// Runs `ktbc --decompile IMAGE [-o SOURCE] [--same-table]` (argv[1] is "--decompile"). The
// source goes to SOURCE or the standard output, messages to `err`. Returns 0 when the source
// was written, 1 when the image cannot be written as a source (nothing is written), 2 for a
// bad command line or a file that cannot be read or written. With `utf8` the source is
// written in UTF-8 (ktbc reads it back as such) instead of code page 437.
int run_decompile(int argc, const char* const* argv, FILE* out, FILE* err, bool utf8 = false);

}  // namespace ktbc
