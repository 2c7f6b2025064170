// The checker's own rules over what a compilation logged and built.
#pragma once

#include <vector>

#include "compiler/check_log.h"
#include "compiler/check_source.h"
#include "compiler/image_state.h"

namespace ktbc::check {

// Appends the diagnostics of the rules on a hot-key statement, raised as it is read.
void hotkey_rules(const LoggedHotkey& h, DiagnosticList& out);

// Appends the diagnostics of the rules on the whole table (silencing comes later): the
// records of `log` that stay, the hot keys as set last, the strings, the size.
void run_lint_rules(const CheckLog& log, const ImageState& image, DiagnosticList& out);

}  // namespace ktbc::check
