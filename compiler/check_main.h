// ktbc --check, --strict and --list-rules: the command lines of the source checker.
#pragma once

#include <cstdio>

#include "compiler/context.h"

namespace ktbc {

// Runs `ktbc --check [--werror] [--format=text|json|sarif] [--disable RULE]... FILE...`
// (argv[1] is "--check"). Text diagnostics go to `err`, JSON and SARIF to `out`. Returns 0
// when no file has an error, 1 when one has, 2 for a bad command line or a file that cannot
// be read (the other files are still checked).
int run_check(int argc, const char* const* argv, FILE* out, FILE* err, const Converter& convert,
              Encoding encoding = Encoding::kAuto);

// Runs `ktbc --strict FILE`: compiles as ktbc does, but after an error writes no image and
// returns 1.
int run_strict(int argc, const char* const* argv, FILE* out, FILE* err, const Converter& convert,
               Encoding encoding = Encoding::kAuto);

// Prints every rule with its severity and explanation; returns 0.
int run_list_rules(FILE* out);

}  // namespace ktbc
