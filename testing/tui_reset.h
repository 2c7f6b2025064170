// Test support: puts the whole library back to its start-up state, so that each test begins
// with no frames, no regions, no help entries and input handling removed.
#pragma once

namespace tui {

void reset_library();

}  // namespace tui
