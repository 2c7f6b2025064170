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
#include "compiler/recycled.h"

namespace ktbc::check {

struct Note {
    SourcePos at;
    std::string_view message;  // a fixed text
};

struct Diagnostic {
    SourcePos at;
    Severity severity = Severity::kError;
    const Rule* rule = nullptr;
    std::string message;
    std::vector<Note> notes;  // places that explain it, shown after it
};

// Diagnostics found and not yet handed on, recycled: a source with a diagnostic on every line
// costs no allocation for each.
class DiagnosticList {
  public:
    // A new diagnostic without message and notes.
    Diagnostic& add(SourcePos at, Severity severity, const Rule* rule) {
        Diagnostic& d = list_.add();
        d.at = at;
        d.severity = severity;
        d.rule = rule;
        d.message.clear();
        d.notes.clear();
        return d;
    }
    // A new diagnostic of `rule`, with its severity.
    Diagnostic& add(SourcePos at, const Rule* rule) { return add(at, rule->severity, rule); }
    std::span<Diagnostic> items() { return list_.items(); }
    void clear() { list_.clear(); }

  private:
    Recycled<Diagnostic> list_;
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
