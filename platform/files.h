// File access by DOS-style names: case-insensitive path resolution, directory listings,
// whole-file reads, and saving a file by writing a temporary file beside it and renaming it over
// the old one.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Resolves a DOS-style name to a path on this system. Each component is taken as it is when
// it exists, otherwise the first directory entry that matches it case-insensitively (ASCII);
// components that match nothing are kept as given, so a new file gets the name as formed.
// Both "/" and "\" separate components (a name that exists exactly as given is kept whole).
std::string resolve_dos_name(std::string_view name);

// open(2) on the resolved name; returns the descriptor, or -1 with errno set.
int open_dos(std::string_view name, int flags, mode_t mode = 0666);
// fopen(3) on the resolved name; null with errno set on failure.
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

// Replaces or creates the file with `data`: writes a temporary file in the same directory,
// flushes it and renames it over the target, so a failure never destroys the old file. An
// existing file keeps its permissions; a symbolic link keeps pointing at the replaced file.
// The directory is synced after the rename, and temporary files of earlier saves of the file
// by processes that are gone are removed first. Returns 0, or the errno value of the failure (EFBIG
// past the file size limit).
int write_file_atomic(std::string_view name, std::span<const uint8_t> data);

// The temporary file a save of process `pid` writes beside `target` (a resolved path), try
// number `attempt`: ".NAME.tmp<pid>.<attempt>" in the same directory.
std::string temporary_name(const std::string& target, pid_t pid, int attempt);

// Removes the temporary files beside `target` (a resolved path) that saves of processes no
// longer running left behind (killed between writing and renaming).
void remove_stale_temporaries(const std::string& target);

// Makes a rename in the directory of `path` durable (fsync of the directory). Returns 0, or
// the errno value of the failure; a file system that cannot sync directories counts as done.
int sync_directory_of(const std::string& path);

// Makes a write past the process's file size limit (ulimit -f) fail with EFBIG instead of
// killing the program with SIGXFSZ, so the caller's error path runs and removes its temporary
// file. write_file_atomic calls it; other writers of files call it before they write.
void ignore_file_size_signal();

}  // namespace platform
