// The editor's configuration file: language, lock mode, expert and input mode, the model and
// the Defaults menu, 16 bytes behind the magic "Halv" (an older 8-byte form stops after the
// input mode).
#pragma once

#include <string>

namespace editor {

// The file Save Configuration writes: $KTBCFG, else the program's base name with ".CFG" in the
// current directory.
std::string configuration_save_path();
// Reads the configuration ($KTBCFG; else "<base>.CFG" in the current directory, then in the
// program's directory). A missing, short or malformed file changes nothing. True when applied.
bool read_configuration();
// Applies the bytes of a configuration file; false (nothing changed) when they are malformed.
bool apply_configuration(const std::string& bytes);
// Writes the current settings to `path`, beside it and renamed over it. 0 or the errno value.
int write_configuration(const std::string& path);

}  // namespace editor
