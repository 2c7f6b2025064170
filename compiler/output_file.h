// File access with DOS name rules: "/" and "\" both separate components, and a component that
// does not exist as written is found by a case-insensitive match in its directory. Files are
// replaced through a temporary file beside them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ktbc {

// The existing file or directory `name` refers to, or, when its last component does not exist,
// the path under which it would be created (directories resolved). Empty when a directory on
// the way cannot be found.
std::string resolve_dos_name(const std::string& name);

// Opens `name` for reading in binary mode (the caller handles text-mode line ends).
FILE* open_dos_name(const std::string& name);

// Writes `bytes` to a temporary file beside `name` and renames it over `name`. On failure the
// temporary file is removed and an existing file stays as it was.
bool replace_file(const std::string& name, const std::vector<uint8_t>& bytes);

}  // namespace ktbc
