// Holding the keyboard line for one program with flock(2), and naming the holder.
#include "platform/line_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

std::string lock_path(const std::string& socket) {
    return socket + ".lock";
}

// The process of the flock on the file (device and inode) in /proc/locks; 0 when none is
// listed. A line reads "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; waiting requests
// carry "->" and are skipped.
pid_t flock_holder(const struct stat& st) {
    char id[64];
    std::snprintf(id, sizeof id, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream words(line);
        std::string number, kind, mode, access, pid, file;
        words >> number >> kind;
        if (kind == "->" || kind != "FLOCK") continue;
        words >> mode >> access >> pid >> file;
        if (file == id) return static_cast<pid_t>(std::atol(pid.c_str()));
    }
    return 0;
}

}  // namespace

pid_t holder_of(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? flock_holder(st) : 0;
}

std::string in_use_message(const std::string& path) {
    const pid_t pid = holder_of(path);
    if (pid > 0) return "the keyboard is in use by process " + std::to_string(pid);
    return "the keyboard is in use by another process";
}

bool lock_device(int fd, const std::string& path, std::string* error) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return true;  // a device that cannot be locked is used as is
        // This process holds it already: the cable and a serial port named alike.
        if (holder_of(path) == ::getpid()) return true;
        if (error) *error = in_use_message(path);
        return false;
    }
    return true;
}

int lock_socket(const std::string& path, std::string* error) {
    const std::string lock = lock_path(path);
    // Opened for reading, which is all flock needs, so users who may use the socket but did
    // not make the file can lock it too. An existing file is opened without O_CREAT, which a
    // sticky directory refuses for another user's file.
    int fd = ::open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(lock.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) fd = ::open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
        if (error) *error = lock + ": " + std::strerror(errno);
        return -1;
    }
    if (!lock_device(fd, lock, error)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void remove_socket_lock(const std::string& path) {
    const std::string lock = lock_path(path);
    const int fd = ::open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(lock.c_str());
    ::close(fd);
}

}  // namespace platform
