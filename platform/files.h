// File access by DOS-style names: case-insensitive path resolution, directory listings and
// whole-file reads. Writing files is file_writer.h, included here for its callers.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_writer.h"

namespace platform {

// Resolves a DOS-style name to a path on this system. Each component is taken as it is when
// it exists, otherwise the first directory entry that matches it case-insensitively (ASCII);
// components that match nothing are kept as given, so a new file gets the name as formed.
// Both "/" and "\" separate components (a name that exists exactly as given is kept whole).
// In a sticky directory anyone may write to (/tmp), a symbolic link or a file of another user
// is never taken as a match (what fs.protected_symlinks guards); `note`, when given, gets why
// such an entry was passed over ("" when none was).
std::string resolve_dos_name(std::string_view name, std::string* note = nullptr);

// open(2) on the resolved name; returns the descriptor, or -1 with errno set.
int open_dos(std::string_view name, int flags, mode_t mode = 0666);
// fopen(3) on the resolved name, for reading only ("r", "rb"); null with errno set on failure
// (EINVAL for a mode that writes: outputs go through FileWriter).
FILE* fopen_dos(std::string_view name, const char* mode);

// What a DOS-style name stands for (links followed).
enum class NameKind { kMissing, kFile, kDirectory };
NameKind name_kind(std::string_view name);

// The current directory with a "/" at its end; empty when it cannot be found.
std::string current_directory();

// One entry of a directory listing; links are followed for the kind and the size.
struct DirEntry {
    std::string name;
    bool directory = false;
    bool regular = false;  // a regular file
    uint64_t size = 0;
};
// Lists the directory named by a DOS-style name ("" is the current directory) in directory
// order: every entry but ".", and ".." except in the root. Returns 0, or the errno value of
// the failure (then `out` is empty).
int list_directory(std::string_view dir, std::vector<DirEntry>& out);

// Reads at most `limit` bytes from the start of a file into `out`. Returns 0, or the errno
// value of the failure (then `out` is empty).
int read_file(std::string_view name, std::vector<uint8_t>& out, size_t limit);

}  // namespace platform
