// The checker's output: lines in the form compilers use, one JSON object per diagnostic, or
// a SARIF 2.1.0 log.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "compiler/check_source.h"

namespace ktbc::check {

enum class Format { kText, kJson, kSarif };

struct FileResult {
    std::string file;  // as named on the command line
    std::vector<Diagnostic> diagnostics;
};

// The severity shown: warnings count as errors with `werror`.
Severity shown_severity(Severity s, bool werror);

// "FILE:LINE:COLUMN: error: message [rule]", each note after its diagnostic.
void write_text(FILE* f, const FileResult& result, bool werror);
// One JSON object a line per diagnostic and per note.
void write_json(FILE* f, const FileResult& result, bool werror);
// A SARIF log of one run over all files; `unreadable` holds a message for each file that
// could not be read (the run's invocation then failed).
void write_sarif(FILE* f, std::span<const FileResult> results,
                 std::span<const std::string> unreadable, bool werror);

}  // namespace ktbc::check
