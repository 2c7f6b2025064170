// DOS-style names on a case-sensitive file system, and atomic file replacement.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <utility>

namespace platform {
namespace {

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The entry of `dir` that matches `component` case-insensitively (the smallest such name, so
// the choice does not depend on directory order); empty when there is none.
std::string match_in(const std::string& dir, std::string_view component) {
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.empty() ? "." : dir.c_str()), closedir);
    if (!d) return {};
    std::string best;
    while (const dirent* e = readdir(d.get())) {
        std::string_view entry = e->d_name;
        if (same_ignoring_case(entry, component) && (best.empty() || entry < best)) {
            best = entry;
        }
    }
    return best;
}

int write_all(int fd, std::span<const uint8_t> data) {
    while (!data.empty()) {
        const ssize_t n = write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data = data.subspan(static_cast<size_t>(n));
    }
    return 0;
}

// The directory part of a path with its "/" ("" for a bare name) and the name after it.
std::pair<std::string, std::string> split_path(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// The process id of a temporary name ".NAME.tmp<pid>.<n>" of `base`; 0 when it is none.
pid_t temporary_owner(std::string_view entry, std::string_view base) {
    const std::string prefix = "." + std::string(base) + ".tmp";
    if (!entry.starts_with(prefix)) return 0;
    entry.remove_prefix(prefix.size());
    const size_t dot = entry.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot + 1 == entry.size()) return 0;
    auto digits = [](std::string_view d) {
        return d.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!digits(entry.substr(0, dot)) || !digits(entry.substr(dot + 1)) || dot > 9) return 0;
    return static_cast<pid_t>(std::stol(std::string(entry.substr(0, dot))));
}

}  // namespace

std::string temporary_name(const std::string& target, pid_t pid, int attempt) {
    const auto [dir, base] = split_path(target);
    return dir + "." + base + ".tmp" + std::to_string(pid) + "." + std::to_string(attempt);
}

void remove_stale_temporaries(const std::string& target) {
    const auto [dir, base] = split_path(target);
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.empty() ? "." : dir.c_str()), closedir);
    if (!d) return;
    while (const dirent* e = readdir(d.get())) {
        const pid_t owner = temporary_owner(e->d_name, base);
        // A process that still runs may be writing it; kill(0) tells without signalling.
        if (owner <= 0 || kill(owner, 0) == 0 || errno != ESRCH) continue;
        const std::string path = dir + e->d_name;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
    }
}

int sync_directory_of(const std::string& path) {
    const std::string dir = split_path(path).first;
    const int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = fsync(fd) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
    close(fd);
    return err;
}

std::string resolve_dos_name(std::string_view name) {
    std::string whole(name);
    if (whole.empty() || exists(whole)) return whole;

    std::string path;
    size_t i = 0;
    if (name[0] == '/' || name[0] == '\\') {
        path = "/";
        i = 1;
    }
    bool resolving = true;  // once a component is missing, the rest is kept as given
    while (i <= name.size()) {
        size_t end = name.find_first_of("/\\", i);
        if (end == std::string_view::npos) end = name.size();
        std::string_view component = name.substr(i, end - i);
        i = end + 1;
        if (component.empty()) continue;
        std::string next = path;
        if (!next.empty() && next.back() != '/') next += '/';
        if (resolving && !exists(next + std::string(component)) && component != "." &&
            component != "..") {
            std::string match = match_in(path, component);
            if (!match.empty()) {
                next += match;
            } else {
                next += component;
                resolving = false;
            }
        } else {
            next += component;
        }
        path = std::move(next);
    }
    return path;
}

int open_dos(std::string_view name, int flags, mode_t mode) {
    return open(resolve_dos_name(name).c_str(), flags | O_CLOEXEC, mode);
}

FILE* fopen_dos(std::string_view name, const char* mode) {
    return fopen(resolve_dos_name(name).c_str(), mode);
}

NameKind name_kind(std::string_view name) {
    struct stat st;
    if (name.empty() || stat(resolve_dos_name(name).c_str(), &st) != 0) return NameKind::kMissing;
    return S_ISDIR(st.st_mode) ? NameKind::kDirectory : NameKind::kFile;
}

std::string current_directory() {
    std::unique_ptr<char, void (*)(void*)> cwd(getcwd(nullptr, 0), free);
    if (!cwd) return {};
    std::string dir = cwd.get();
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

int list_directory(std::string_view dir, std::vector<DirEntry>& out) {
    out.clear();
    std::string path = resolve_dos_name(dir);
    if (path.empty()) path = ".";
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(path.c_str()), closedir);
    if (!d) return errno;
    std::unique_ptr<char, void (*)(void*)> real(realpath(path.c_str(), nullptr), free);
    const bool root = real && std::string_view(real.get()) == "/";
    if (path.back() != '/') path += '/';
    for (;;) {
        errno = 0;
        const dirent* e = readdir(d.get());
        if (!e) break;
        const std::string_view name = e->d_name;
        if (name == "." || (root && name == "..")) continue;
        DirEntry entry;
        entry.name = name;
        struct stat st;
        if (stat((path + entry.name).c_str(), &st) == 0) {
            entry.directory = S_ISDIR(st.st_mode);
            entry.regular = S_ISREG(st.st_mode);
            entry.size = static_cast<uint64_t>(st.st_size);
        }
        out.push_back(std::move(entry));
    }
    if (errno != 0) {
        const int err = errno;
        out.clear();
        return err;
    }
    return 0;
}

int read_file(std::string_view name, std::vector<uint8_t>& out, size_t limit) {
    out.clear();
    const int fd = open_dos(name, O_RDONLY);
    if (fd < 0) return errno;
    out.resize(limit);
    size_t got = 0;
    int err = 0;
    while (got < limit) {
        const ssize_t n = read(fd, out.data() + got, limit - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    out.resize(err ? 0 : got);
    return err;
}

void ignore_file_size_signal() {
    struct sigaction sa {};
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGXFSZ, &sa, nullptr);
}

int write_file_atomic(std::string_view name, std::span<const uint8_t> data) {
    ignore_file_size_signal();
    std::string target = resolve_dos_name(name);
    if (target.empty()) return ENOENT;
    struct stat st;
    bool existed = lstat(target.c_str(), &st) == 0;
    if (existed && S_ISLNK(st.st_mode)) {
        // Replace the file the link points at, not the link.
        std::unique_ptr<char, void (*)(void*)> real(realpath(target.c_str(), nullptr), free);
        if (real) {
            target = real.get();
            existed = stat(target.c_str(), &st) == 0;
        } else {
            existed = false;
        }
    }
    if (existed && S_ISDIR(st.st_mode)) return EISDIR;

    remove_stale_temporaries(target);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = temporary_name(target, getpid(), attempt);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt > 100)) return errno;
    }
    int err = write_all(fd, data);
    if (!err && existed && fchmod(fd, st.st_mode & 07777) != 0) err = errno;
    if (!err && fsync(fd) != 0 && errno != EINVAL) err = errno;
    if (close(fd) != 0 && !err) err = errno;
    if (!err && rename(temp.c_str(), target.c_str()) != 0) err = errno;
    if (err) {
        unlink(temp.c_str());
        return err;
    }
    return sync_directory_of(target);
}

}  // namespace platform
