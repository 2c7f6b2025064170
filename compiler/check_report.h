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

// The severity shown: warnings count as errors with `werror`.
Severity shown_severity(Severity s, bool werror);

// Writes the diagnostics of a run as they come, in one of the forms.
class Report {
  public:
    Report(FILE* f, Format format, bool werror) : f_(f), format_(format), werror_(werror) {}
    // Text: "FILE:LINE:COLUMN: error: message [rule]", each note after its diagnostic; JSON:
    // one object a line per diagnostic and per note; SARIF: one result.
    void diagnostic(const std::string& file, const Diagnostic& d);
    // What --max-diagnostics left out of a file: `count` more from the place `from` on.
    void left_out(const std::string& file, SourcePos from, long count, long limit);
    // A file that could not be read (SARIF: the run's invocation then failed).
    void unreadable(const std::string& message);
    // Starts and ends the run (the SARIF log around the results).
    void begin();
    void end();

  private:
    FILE* f_;
    Format format_;
    bool werror_;
    bool first_result_ = true;
    std::vector<std::string> notifications_;  // SARIF: one per file, not per diagnostic
    bool failed_ = false;
    std::string line_;     // text: the lines of a diagnostic
    std::string message_;  // text: a message in the locale's characters
};

}  // namespace ktbc::check
