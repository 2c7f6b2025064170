// The source checker: compiles a source in memory with the compiler's log, turns the
// compiler's messages into diagnostics with their place and rule, runs the further rules and
// drops what a comment or the command line silences.
#pragma once

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/check_rules.h"
#include "compiler/context.h"
#include "compiler/line_reader.h"

namespace ktbc::check {

struct Note {
    SourcePos at;
    std::string message;
};

struct Diagnostic {
    SourcePos at;
    Severity severity = Severity::kError;
    const Rule* rule = nullptr;
    std::string message;
    std::vector<Note> notes;  // places that explain it, shown after it
};

struct CheckOptions {
    std::set<std::string, std::less<>> disabled;  // rules switched off for the run
    Encoding encoding = Encoding::kAuto;          // how the sources are read
};

// Takes each diagnostic as it is found.
using DiagnosticSink = std::function<void(const Diagnostic&)>;

// Checks the source read from `in` and hands its diagnostics to `sink` as they are found:
// those of each line (the compiler's messages, repeated assignments, hot keys, comments) when
// the line has been read, in the order of their places; then those of the rules on the whole
// table, in the order of theirs. What is kept meanwhile grows with the table, not with the
// number of diagnostics.
void check_stream(FILE* in, const Converter& convert, const CheckOptions& options,
                  const DiagnosticSink& sink);

// The diagnostics of `source` in the order of their places.
std::vector<Diagnostic> check_source(std::string_view source, const Converter& convert,
                                     const CheckOptions& options);

}  // namespace ktbc::check
