// Paths of any length, opened one directory at a time when they are too long for one call.
#include "platform/path_at.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

SplitPath split_path(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    // "/a/b" gives "/a/" and "b", "/b" gives "/" and "b", and a path ending in "/" has an empty
    // leaf.
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

int open_directory(const std::string& dir) {
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (dir.empty()) return ::open(".", kFlags);
    // PATH_MAX counts the closing zero, so the longest path for one call has PATH_MAX - 1
    // characters.
    if (dir.size() < PATH_MAX) return ::open(dir.c_str(), kFlags);
    // Walk in pieces that each end at a "/" and fit one call.
    int fd = ::open(dir[0] == '/' ? "/" : ".", kFlags);
    size_t at = dir[0] == '/' ? 1 : 0;
    while (fd >= 0 && at < dir.size()) {
        size_t end = dir.size();
        if (end - at >= PATH_MAX) {
            // The last "/" at or before this index ends the piece, which is then at most PATH_MAX
            // - 2 characters. With PATH_MAX 4096 and `at` 1, the search goes back from index 4095.
            end = dir.rfind('/', at + PATH_MAX - 2);
            // No "/" in reach means a single name too long for any call.
            if (end == std::string::npos || end < at) {
                ::close(fd);
                errno = ENAMETOOLONG;
                return -1;
            }
        }
        const std::string piece = dir.substr(at, end - at);
        at = end + 1;
        // A doubled "/" leaves an empty piece, which openat would refuse with ENOENT.
        if (piece.empty()) continue;
        const int next = ::openat(fd, piece.c_str(), kFlags);
        // close may change errno, so the reason is saved around it. The parent is closed on
        // success too, which keeps one descriptor open however deep the path goes.
        const int err = errno;
        ::close(fd);
        errno = err;
        fd = next;
    }
    return fd;
}

int open_path(const std::string& path, int flags, mode_t mode) {
    if (path.size() < PATH_MAX) return ::open(path.c_str(), flags | O_CLOEXEC, mode);
    const SplitPath p = split_path(path);
    const int dir = open_directory(p.dir);
    if (dir < 0) return -1;
    const int fd = ::openat(dir, p.leaf.c_str(), flags | O_CLOEXEC, mode);
    const int err = errno;
    ::close(dir);
    errno = err;
    return fd;
}

int stat_path(const std::string& path, struct stat& st, bool follow) {
    if (path.size() < PATH_MAX) {
        return follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    }
    const SplitPath p = split_path(path);
    const int dir = open_directory(p.dir);
    if (dir < 0) return -1;
    // `follow` concerns the leaf only; symbolic links among the directories are followed either
    // way.
    const int rc = ::fstatat(dir, p.leaf.c_str(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW);
    const int err = errno;
    ::close(dir);
    errno = err;
    return rc;
}

}  // namespace platform
