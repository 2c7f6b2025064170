// The ktbc program: command line, banner, file names, the line loop with key-line recognition
// and statement search, the error total, the image file and the exit code.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "compiler/context.h"

namespace ktbc {

// The source name for argument `arg`, whole at any length: ".kts" is appended unless the name's
// last '.' comes after its last '/' or '\'.
std::string source_name(std::string_view arg);

// The image name: the source name with everything from its last '.' replaced by ".ktb".
std::string output_name(const std::string& source);

// Whether a regular source file begins with the image magic (a .KTB given as the source); the
// file is read from its start afterwards as before.
bool is_image(FILE* f);

// Compiles the current line of `c` (already read).
void compile_line(Compiler& c);

// Settles how `source` is read (Compiler::encoding) and goes to its first character.
void start_source(Compiler& c, FILE* source);

// Reads the next line of `source` and compiles it into `c`; true when the file has ended.
bool compile_next_line(Compiler& c, FILE* source);

// Compiles every line of `source` into `c`.
void compile_source(Compiler& c, FILE* source);

// Runs ktbc with its arguments (argv[0] is the program). Results and diagnostics go to `out`,
// command-line and source-file faults to `err`. Returns the exit code. With `strict` a source
// with errors gives no image (an existing one stays as it was) and exit code 1.
int run_ktbc(int argc, const char* const* argv, FILE* out, FILE* err, const Converter& convert,
             bool strict = false, Encoding encoding = Encoding::kAuto);

}  // namespace ktbc
