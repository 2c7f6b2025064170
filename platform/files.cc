// DOS-style names on a case-sensitive file system.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/path_at.h"

namespace platform {
namespace {

// A failure of stat_path for whatever reason counts as not there, so a component that cannot be
// examined goes on to the case-insensitive search as well.
bool exists(const std::string& path) {
    struct stat st;
    return stat_path(path, st, false) == 0;
}

// ASCII only and independent of the locale: bytes from 80h up compare as they are.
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

// Whether `entry` of the directory `fd` may stand for a name typed in another case: in a
// sticky directory anyone may write to, a symbolic link or a file of another user (neither
// the caller nor the directory's owner) is not; `why` then tells which.
bool may_match(int fd, const struct stat& dir, const char* entry, std::string& why) {
    // Both bits must be set for the checks below: a directory of mode 1777 gets them, one of mode
    // 0755 or 0777 accepts the entry at once.
    if (!(dir.st_mode & S_ISVTX) || !(dir.st_mode & S_IWOTH)) return true;
    struct stat st;
    // Not following links is what lets S_ISLNK see one. An entry that is gone since readdir is
    // refused with `why` left empty, so it leaves no note.
    if (fstatat(fd, entry, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
        why = "a symbolic link in a directory anyone may write to";
        return false;
    }
    if (st.st_uid != geteuid() && st.st_uid != dir.st_uid) {
        why = "owned by another user in a directory anyone may write to";
        return false;
    }
    return true;
}

// The entry of `dir` that matches `component` case-insensitively (the smallest such name, so
// the choice does not depend on directory order); empty when there is none. `note` gets why
// an entry that matched was passed over.
std::string match_in(const std::string& dir, std::string_view component, std::string* note) {
    const int fd = open_directory(dir);
    if (fd < 0) return {};
    // From here the stream owns `fd`, and closedir closes it on each return. The number stays
    // usable for fstat and may_match while `d` lives.
    std::unique_ptr<DIR, int (*)(DIR*)> d(fdopendir(fd), closedir);
    struct stat dst;
    if (!d) {
        // A null unique_ptr does not run its deleter, so the descriptor that fdopendir did not
        // take is closed by hand.
        close(fd);
        return {};
    }
    if (fstat(fd, &dst) != 0) return {};
    std::string best;
    while (const dirent* e = readdir(d.get())) {
        std::string_view entry = e->d_name;
        // Names that could not win are dropped before may_match, which saves its fstatat. With
        // "a.ktb" and "A.KTB" present, "A.KTB" wins in either order, since 'A' (41h) sorts before
        // 'a' (61h).
        if (!same_ignoring_case(entry, component) || (!best.empty() && entry >= best)) continue;
        std::string why;
        if (may_match(fd, dst, e->d_name, why)) {
            // Copies the name: the next readdir may overwrite the buffer that `entry` points into.
            best = entry;
        } else if (note && !why.empty()) {
            *note = "passed over " + dir + std::string(entry) + ": " + why;
        }
    }
    return best;
}

}  // namespace

// Builds the path from left to right, asking match_in only for components that do not exist as
// typed. With just /d/Sub present, "/d/SUB\NEW.KTB" keeps "d", turns "SUB" into "Sub", finds
// nothing for "NEW.KTB" and appends it unchanged: "/d/Sub/NEW.KTB".
std::string resolve_dos_name(std::string_view name, std::string* note) {
    std::string whole(name);
    // Tested before any splitting, so a file whose own name contains a backslash can still be
    // reached.
    if (whole.empty() || exists(whole)) return whole;

    std::string path;
    size_t i = 0;
    if (name[0] == '/' || name[0] == '\\') {
        path = "/";
        i = 1;
    }
    bool resolving = true;  // once a component is missing, the rest is kept as given
    // `i` may equal the size: after "a/" one more round sees an empty component, then `i` becomes
    // 3 and the loop ends.
    while (i <= name.size()) {
        size_t end = name.find_first_of("/\\", i);
        if (end == std::string_view::npos) end = name.size();
        std::string_view component = name.substr(i, end - i);
        i = end + 1;
        // Doubled, leading and trailing separators vanish here: "a//b/" gives "a/b".
        if (component.empty()) continue;
        std::string next = path;
        if (!next.empty() && next.back() != '/') next += '/';
        if (resolving && !exists(next + std::string(component)) && component != "." &&
            component != "..") {
            std::string match = match_in(path, component, note);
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
    return open_path(resolve_dos_name(name), flags, mode);
}

FILE* fopen_dos(std::string_view name, const char* mode) {
    // Looks at the whole mode, not just its first letter, so "r+" is refused too.
    if (std::string_view(mode).find_first_of("wa+") != std::string_view::npos) {
        errno = EINVAL;  // outputs go through FileWriter
        return nullptr;
    }
    const int fd = open_dos(name, O_RDONLY);
    FILE* f = fd < 0 ? nullptr : fdopen(fd, mode);
    // On success the stream owns the descriptor and fclose closes it; when fdopen fails it is
    // still ours to close.
    if (fd >= 0 && !f) close(fd);
    return f;
}

NameKind name_kind(std::string_view name) {
    struct stat st;
    if (name.empty() || stat_path(resolve_dos_name(name), st, true) != 0) return NameKind::kMissing;
    // kFile is whatever is not a directory, devices included.
    return S_ISDIR(st.st_mode) ? NameKind::kDirectory : NameKind::kFile;
}

std::string current_directory() {
    // With a null buffer and size 0, getcwd allocates the result itself, hence `free` as the
    // deleter.
    std::unique_ptr<char, void (*)(void*)> cwd(getcwd(nullptr, 0), free);
    if (!cwd) return {};
    std::string dir = cwd.get();
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

int list_directory(std::string_view dir, std::vector<DirEntry>& out) {
    out.clear();
    std::string path = resolve_dos_name(dir);
    // An empty name resolves to an empty path, which opendir would refuse.
    if (path.empty()) path = ".";
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(path.c_str()), closedir);
    if (!d) return errno;
    // The canonical path recognises the root however it was spelled, for example "/tmp/..". If
    // realpath fails, ".." simply stays in the list.
    std::unique_ptr<char, void (*)(void*)> real(realpath(path.c_str(), nullptr), free);
    const bool root = real && std::string_view(real.get()) == "/";
    if (path.back() != '/') path += '/';
    for (;;) {
        // readdir returns null both at the end and on failure, and only errno tells them apart. It
        // is cleared in each round because the stat below may leave it set.
        errno = 0;
        const dirent* e = readdir(d.get());
        if (!e) break;
        const std::string_view name = e->d_name;
        if (name == "." || (root && name == "..")) continue;
        DirEntry entry;
        entry.name = name;
        struct stat st;
        // When stat fails, as for a dangling link, the entry is still listed, with both flags
        // false and size 0.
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
    int err = 0;
    std::vector<uint8_t> chunk(1 << 16);
    while (out.size() < limit) {
        // Never asks for more than is left: with a limit of 70000 a long file is read as at most
        // 65536 bytes and then the remaining 4464. A limit of 0 opens the file but reads nothing.
        const ssize_t n = read(fd, chunk.data(), std::min(chunk.size(), limit - out.size()));
        if (n < 0 && errno == EINTR) continue;
        // Saved at once, since close below may change errno.
        if (n < 0) err = errno;
        if (n <= 0) break;
        out.insert(out.end(), chunk.begin(), chunk.begin() + n);
    }
    close(fd);
    if (err) out.clear();
    return err;
}

}  // namespace platform
