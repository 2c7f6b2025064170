// The editor's run from start to end: settings, configuration file, command line, help file,
// main screen, command loop, leaving.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace editor {

// Runs the editor. `args[0]` is the program's path (its directory holds the help file and may
// hold the configuration), the rest the command line. `open_screen` is called once the command
// line is done, before the first output to the screen (the program opens the terminal there;
// tests leave it empty). Returns the exit code.
int run_ktbedit(const std::vector<std::string>& args, const std::function<void()>& open_screen);

// The help file to read: $KTBHELP; else "<base>.H<language>", then "<base>.HLP", looked for in
// the program's directory, in share/ktb beside the program's bin directory, then in the
// configured data directory.
std::string help_file_path();

}  // namespace editor
