// The statement handlers: each reads its operands from the scan position and changes the image
// being built; faults are reported and leave the effects described per statement.
#pragma once

#include <string_view>

#include "compiler/context.h"
#include "keytext/vocabulary.h"

namespace ktbc {

namespace kw = keytext::kw;

// Runs the handler of `statement` for the current line; `word` is its statement word.
void run_statement(Compiler& c, kw::Statement statement, std::string_view word);

}  // namespace ktbc
