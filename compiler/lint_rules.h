// The checker's own rules over what a compilation logged and built.
#pragma once

#include <vector>

#include "compiler/check_log.h"
#include "compiler/check_source.h"
#include "compiler/image_state.h"

namespace ktbc::check {

// Appends the diagnostics of every checker rule (all of them; silencing comes later).
void run_lint_rules(const CheckLog& log, const ImageState& image, std::vector<Diagnostic>& out);

}  // namespace ktbc::check
