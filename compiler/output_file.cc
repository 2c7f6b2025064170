// DOS-style name resolution and the write-beside-then-rename replacement of files.
#include "compiler/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace ktbc {
namespace {

// lstat does not follow a symbolic link, so a link whose target is missing still counts as
// existing.
bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` equal to `component` ignoring case, or empty.
std::string find_ignoring_case(const std::string& dir, const std::string& component) {
    // The smart pointer closes the directory on every return path; an empty name stands for the
    // current directory.
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.empty() ? "." : dir.c_str()), ::closedir);
    if (!d) return {};
    // If several entries differ only in case, the first one readdir delivers wins, and that order
    // is up to the file system.
    while (dirent* e = ::readdir(d.get())) {
        if (::strcasecmp(e->d_name, component.c_str()) == 0) return e->d_name;
    }
    return {};
}

std::string join(const std::string& dir, const std::string& component) {
    if (dir.empty()) return component;
    if (dir.back() == '/') return dir + component;
    return dir + "/" + component;
}

}  // namespace

std::string resolve_dos_name(const std::string& name) {
    std::string path = name;
    for (char& ch : path) {
        if (ch == '\\') ch = '/';
    }
    // A leading slash is kept as the root and the scan starts behind it; otherwise the result
    // grows as a relative path.
    std::string result = path.starts_with('/') ? "/" : "";
    size_t start = result.size();
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string component = path.substr(start, end - start);
        const bool last = end == path.size();
        start = end + 1;
        // Doubled slashes are skipped and a trailing one is dropped, so "a//b/" resolves like
        // "a/b".
        if (component.empty()) {
            if (last) break;
            continue;
        }
        // The exact spelling is tried first, so it wins over another entry that differs only in
        // case.
        std::string exact = join(result, component);
        if (exists(exact)) {
            result = exact;
            continue;
        }
        std::string found = find_ignoring_case(result, component);
        if (!found.empty()) {
            result = join(result, found);
        } else if (last) {
            // A missing last component keeps the spelling given, since that is the name to create.
            result = exact;
        } else {
            return {};
        }
    }
    return result;
}

FILE* open_dos_name(const std::string& name) {
    std::string path = resolve_dos_name(name);
    if (path.empty()) return nullptr;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return nullptr;
    struct stat st;
    // On Linux fopen can open a directory for reading, so directories are turned away here.
    if (::fstat(::fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

bool replace_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = resolve_dos_name(name);
    if (path.empty()) return false;
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // The temporary file sits in the target's directory so that rename stays within one file
    // system: "out/a.ktb" is first written as "out/.a.ktb." plus six characters chosen by mkstemp.
    std::string temp = dir + "." + base + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // The umask can only be read by setting it, hence the second call that restores it. mkstemp
    // creates the file with mode 0600, so fchmod applies the usual rights, 0644 with a umask of
    // 022.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        // write may take fewer bytes than asked, so the loop goes on from the count reached.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
        } else {
            done += static_cast<size_t>(n);
        }
    }
    // close stands on the left so that it runs even after a failed write; its own failure also
    // prevents the rename.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace ktbc
