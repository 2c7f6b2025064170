// Paths of any length: a path too long for one system call is opened one directory at a time
// with openat(2), so the file functions work below directories nested past PATH_MAX.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace platform {

// The directory part of a path with its "/" ("" for a bare name) and the name after it.
struct SplitPath {
    std::string dir;
    std::string leaf;
};
SplitPath split_path(const std::string& path);

// Opens the directory `dir` ("" is the current directory) with O_RDONLY | O_DIRECTORY;
// returns the descriptor, or -1 with errno set.
int open_directory(const std::string& dir);

// open(2) of a path of any length; -1 with errno set on failure.
int open_path(const std::string& path, int flags, mode_t mode = 0);

// lstat(2) (follow = false) or stat(2) of a path of any length; 0, or -1 with errno set.
int stat_path(const std::string& path, struct stat& st, bool follow);

}  // namespace platform
