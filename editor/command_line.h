// The editor's command line: options, the file to load, and the usage text.
#pragma once

#include <string>
#include <vector>

namespace editor {

// Works through the words after the program name from left to right. Returns -1 to go on, or
// the exit code when the program must end now (usage shown, or the file could not be loaded).
int process_command_line(const std::vector<std::string>& words);

}  // namespace editor
