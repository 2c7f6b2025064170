// The file-writing policy: how an output reaches its target without destroying what was
// there, what it points at, or who may read it.
#include "platform/file_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/files.h"
#include "platform/path_at.h"

namespace platform {
namespace {

// Writes output files so that a failure leaves the old content in place or recoverable wherever
// the target allows it. FileWriter::open resolves the name, follows its links and picks one of
// three methods: writing straight through to descriptors and devices, replacing by rename, or
// rewriting in place for a file with several hard links. The last two collect the data in a
// temporary file beside the target, and the target changes only in commit. The order is open, any
// number of writes, then commit; the first error sticks until the next open, and a writer dropped
// before commit removes its temporary file. Backups, appending and clean-up of leftover temporary
// files build on the same helpers.
constexpr size_t kTemporaryBaseMax = NAME_MAX - 32;  // room for ".tmp<pid>.<try>"
constexpr int kMaxLinks = 40;                        // the kernel's limit on a chain
constexpr int kMaxBackups = 999;

std::string temporary_base(const std::string& base) {
    // Cutting the name leaves room for the leading dot and the suffix, so a target whose own name
    // is near NAME_MAX still gets a valid temporary name.
    return base.substr(0, kTemporaryBaseMax);
}

int write_all(int fd, std::span<const uint8_t> data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A write may take only part of the data, as on a pipe, so the loop goes on with the rest.
        data = data.subspan(static_cast<size_t>(n));
    }
    return 0;
}

// Copies the whole content of `from` over `to` from its start and cuts `to` to that size.
int copy_content(int from, int to) {
    std::vector<uint8_t> buffer(1 << 16);
    off_t at = 0;
    for (;;) {
        // Reading and writing at explicit offsets ignores the descriptors' own positions; the
        // temporary file's stands at its end after the writes, and no rewind is needed.
        const ssize_t n = ::pread(from, buffer.data(), buffer.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(to, buffer.data() + done, n - done, at + done);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return errno;
            done += w;
        }
        at += n;
    }
    // The cut comes last, so a longer old file loses its tail only after all the new bytes are in.
    return ::ftruncate(to, at) == 0 ? 0 : errno;
}

// fsync that counts "cannot be synced" (pipes, terminals, some file systems) as done.
int sync_fd(int fd) {
    if (::fsync(fd) == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP) return 0;
    return errno;
}

mode_t current_umask() {
    // The mask can be read only by setting it, so it is zeroed for a moment and put straight back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The descriptor number of a name that stands for one of this process's descriptors
// ("/proc/self/fd/N", "/dev/fd/N", "/dev/stdout"); -1 for any other name.
int own_descriptor(std::string_view path) {
    if (path == "/dev/stdin") return 0;
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    const std::string pid = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (std::string_view prefix :
         {std::string_view("/proc/self/fd/"), std::string_view("/proc/thread-self/fd/"),
          std::string_view("/dev/fd/"), std::string_view(pid)}) {
        if (!path.starts_with(prefix)) continue;
        const std::string_view digits = path.substr(prefix.size());
        // At most nine digits keeps the number within the range of stoi, which would throw
        // otherwise.
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string_view::npos) {
            return -1;
        }
        return std::stoi(std::string(digits));
    }
    return -1;
}

// The fs.protected_symlinks rule: in a sticky directory anyone may write to, only links of
// the caller or of the directory's owner are followed.
bool protected_link(const std::string& link, const struct stat& link_st) {
    struct stat dir;
    const std::string d = split_path(link).dir;
    if (stat_path(d.empty() ? "." : d, dir, true) != 0) return false;
    const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
    return shared && link_st.st_uid != ::geteuid() && link_st.st_uid != dir.st_uid;
}

std::string read_link(const std::string& path) {
    const SplitPath p = split_path(path);
    const int dir = open_directory(p.dir);
    if (dir < 0) return {};
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlinkat(dir, p.leaf.c_str(), target.data(), target.size());
    ::close(dir);
    // readlinkat adds no terminator, so its count sets the length; a failure leaves an empty
    // string.
    target.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return target;
}

// Where the links from `path` lead. `path` becomes the last name of the chain; `own_fd` a
// descriptor of this process the chain names (-1 when none), `magic` a /proc name to open as
// it is. Returns 0 or the error.
struct Followed {
    std::string path;
    int own_fd = -1;
    bool magic = false;
    bool exists = false;
    struct stat st {};
};
int follow_links(const std::string& start, Followed& f) {
    f.path = start;
    for (int hops = 0;; ++hops) {
        // This test comes before the stat because these names are themselves links under /proc.
        // The descriptor is to be duplicated, not reopened by name, and testing on each hop also
        // catches a link that leads to /dev/stdout.
        if ((f.own_fd = own_descriptor(f.path)) >= 0) return 0;
        if (stat_path(f.path, f.st, false) != 0) {
            if (errno != ENOENT) return errno;
            // A missing last name is no error: it is the file to be created. The flag must be
            // reset, since an earlier hop set it for the link that led here.
            f.exists = false;
            return 0;
        }
        f.exists = true;
        if (!S_ISLNK(f.st.st_mode)) return 0;
        // Forty links are followed; a forty-first ends the chain with ELOOP.
        if (hops == kMaxLinks) return ELOOP;
        if (protected_link(f.path, f.st)) return kSharedDirectoryLink;
        if (f.path.starts_with("/proc/")) {  // a descriptor's name of another process
            f.magic = true;
            return stat_path(f.path, f.st, true) == 0 ? 0 : errno;
        }
        const std::string link = read_link(f.path);
        if (link.empty()) return errno ? errno : EINVAL;
        // A relative link counts from the directory of the link, not the working directory: "/a/x"
        // pointing to "c" leads to "/a/c".
        f.path = link[0] == '/' ? link : split_path(f.path).dir + link;
    }
}

// Whether the file `path` holds exactly `content`.
bool holds(const std::string& path, std::span<const uint8_t> content) {
    std::vector<uint8_t> old;
    // A file that cannot be read counts as different, so plan_backup moves on to the next name
    // instead of reusing it.
    if (read_file(path, old, content.size() + 1) != 0) return false;
    return old.size() == content.size() && std::equal(old.begin(), old.end(), content.begin());
}

// The process id of a temporary name ".NAME.tmp<pid>.<n>" of `base`; 0 when it is none.
pid_t temporary_owner(std::string_view entry, std::string_view base) {
    // This must match what temporary_name builds. For base "a.txt", the entry ".a.txt.tmp123.0"
    // yields 123, while ".a.txt.tmp123" and ".a.txt.tmpx.0" yield 0 and are left alone.
    const std::string prefix = "." + temporary_base(std::string(base)) + ".tmp";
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

std::string error_text(int err) {
    switch (err) {
        case kOwnerNotKept:
            return "the file's owner and group cannot be kept";
        case kSharedDirectoryLink:
            return "a symbolic link of another user in a directory anyone may write to";
        case kSameFile:
            return "the output is the same file as the input";
        case kBackupIsTarget:
            return "the backup is the file being written";
        case kNoBackupName:
            return "no free backup name";
        default:
            return std::strerror(err);
    }
}

FileWriter::~FileWriter() {
    discard();
}

void FileWriter::discard() {
    if (fd_ >= 0) ::close(fd_);
    if (dir_ >= 0) {
        // The temporary file is removed through the directory descriptor, so this has to precede
        // closing it. After a successful rename temp_ is empty and nothing is removed.
        if (!temp_.empty()) ::unlinkat(dir_, temp_.c_str(), 0);
        ::close(dir_);
    }
    fd_ = dir_ = -1;
    temp_.clear();
}

int FileWriter::fail(int err) {
    // Only the first error is kept, so later calls report the cause and not its consequences.
    if (error_ == 0) error_ = err;
    discard();
    return error_;
}

int FileWriter::open(std::string_view name, std::string_view input) {
    discard();
    error_ = 0;
    existed_ = false;
    note_.clear();
    ignore_file_size_signal();
    // This check runs before anything is opened, because opening may already truncate and commit
    // would overwrite the input.
    if (!input.empty() && same_file(name, input)) return fail(kSameFile);
    if (name == "-") {
        path_ = "-";
        method_ = WriteMethod::kThrough;
        // A duplicate is used so that closing fd_ later leaves the process's standard output open.
        fd_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
        return fd_ >= 0 ? 0 : fail(errno);
    }
    const std::string resolved = resolve_dos_name(name, &note_);
    if (resolved.empty()) return fail(ENOENT);
    Followed f;
    if (const int err = follow_links(resolved, f)) return fail(err);
    path_ = f.path;
    existed_ = f.exists || f.own_fd >= 0;
    // These targets cannot be replaced by a rename: descriptors, devices and FIFOs have to receive
    // the bytes themselves. Nothing is held back for them, so what was written before an error
    // stays written.
    if (f.own_fd >= 0 || f.magic || (f.exists && !S_ISREG(f.st.st_mode))) {
        if (f.exists && S_ISDIR(f.st.st_mode)) return fail(EISDIR);
        method_ = WriteMethod::kThrough;
        if (f.own_fd >= 0) {
            fd_ = ::fcntl(f.own_fd, F_DUPFD_CLOEXEC, 0);
        } else {
            // O_NONBLOCK: a FIFO without a reader fails at once instead of hanging.
            const int trunc = S_ISREG(f.st.st_mode) ? O_TRUNC : 0;
            fd_ = open_path(f.path, O_WRONLY | O_NOCTTY | O_NONBLOCK | trunc);
            // The flag was wanted only for the open; with it left on, a full pipe would make
            // writes fail with EAGAIN instead of waiting.
            if (fd_ >= 0) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
        }
        return fd_ >= 0 ? 0 : fail(errno);
    }

    const SplitPath p = split_path(f.path);
    dir_ = open_directory(p.dir);
    if (dir_ < 0) return fail(errno);
    // A rename would give this name a new file and leave the other hard links on the old one, so a
    // file with more than one link is rewritten in place.
    method_ = f.exists && f.st.st_nlink > 1 ? WriteMethod::kInPlace : WriteMethod::kReplace;
    // An existing file passes on its permission bits; a new one gets the usual default, 0644 under
    // a umask of 022.
    mode_ = f.exists ? f.st.st_mode & 07777 : 0666 & ~current_umask();
    remove_stale_temporaries(f.path);
    for (int attempt = 0; fd_ < 0; ++attempt) {
        const std::string t = split_path(temporary_name(f.path, ::getpid(), attempt)).leaf;
        // O_EXCL guarantees a file of our own, and a taken name leads to the next attempt number.
        // The mode is limited to the owner until commit, so nobody else can open the unfinished
        // content under wider permissions.
        fd_ = ::openat(dir_, t.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       mode_ & 0600);
        if (fd_ >= 0) temp_ = t;
        if (fd_ < 0 && (errno != EEXIST || attempt > 100)) return fail(errno);
    }
    // A replacement belongs to the caller by default. If the old owner and group cannot be put on
    // it, the open fails rather than silently changing who owns the target.
    if (method_ == WriteMethod::kReplace && f.exists &&
        (f.st.st_uid != ::geteuid() || f.st.st_gid != ::getegid()) &&
        ::fchown(fd_, f.st.st_uid, f.st.st_gid) != 0) {
        return fail(kOwnerNotKept);
    }
    return 0;
}

int FileWriter::write(std::span<const uint8_t> data) {
    if (error_ != 0) return error_;
    if (fd_ < 0) return fail(EBADF);
    const int err = write_all(fd_, data);
    return err ? fail(err) : 0;
}

int FileWriter::commit() {
    if (error_ != 0) return error_;
    if (fd_ < 0) return fail(EBADF);
    if (method_ == WriteMethod::kThrough) {
        const int err = sync_fd(fd_);
        const int closed = ::close(fd_) == 0 ? 0 : errno;
        // The descriptor is given up even when close reports an error, so it is cleared before
        // fail can close it a second time.
        fd_ = -1;
        return err ? fail(err) : closed ? fail(closed) : 0;
    }
    // The data must reach the disk before the rename or rewrite; otherwise a crash could leave the
    // target's name on incomplete content.
    if (const int err = sync_fd(fd_)) return fail(err);
    const std::string leaf = split_path(path_).leaf;
    if (method_ == WriteMethod::kInPlace) {
        // The new content is complete and synced in the temporary file; the old content is
        // copied aside before the file is rewritten, and copied back when that fails.
        const int target = ::openat(dir_, leaf.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (target < 0) return fail(errno);
        const std::string keep = "." + temporary_base(leaf) + ".old" + std::to_string(::getpid());
        const int old =
            ::openat(dir_, keep.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        int err = old < 0 ? errno : copy_content(target, old);
        // The saved copy is synced before the target is touched, so the old content exists on disk
        // throughout the rewrite. An error up to here leaves the target as it was.
        if (!err) err = sync_fd(old);
        bool kept = false;
        if (!err) {
            err = copy_content(fd_, target);
            if (!err) err = sync_fd(target);
            // If putting the old content back fails too, the saved copy is the only complete one,
            // so it is kept and its name goes into note_.
            if (err && (copy_content(old, target) != 0 || sync_fd(target) != 0)) {
                kept = true;
                note_ = "the old content is kept in " + split_path(path_).dir + keep;
            }
        }
        if (old >= 0) {
            if (!kept) ::unlinkat(dir_, keep.c_str(), 0);
            ::close(old);
        }
        ::close(target);
        if (err) return fail(err);
        discard();
        return 0;
    }
    // The mode is set after the last write and after fchown, since either may clear the
    // set-user-ID and set-group-ID bits.
    if (::fchmod(fd_, mode_) != 0) return fail(errno);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) return fail(errno);
    if (::renameat(dir_, temp_.c_str(), dir_, leaf.c_str()) != 0) return fail(errno);
    // The temporary name no longer exists after the rename, so it is forgotten before discard
    // would try to remove it.
    temp_.clear();
    // Syncing the directory makes the rename itself durable. An error here is reported although
    // the target already has the new content.
    const int err = sync_fd(dir_);
    discard();
    return err ? fail(err) : 0;
}

int write_file_atomic(std::string_view name, std::span<const uint8_t> data,
                      std::string_view input) {
    FileWriter w;
    // Each early return destroys the writer, which removes the temporary file.
    if (const int err = w.open(name, input)) return err;
    if (const int err = w.write(data)) return err;
    return w.commit();
}

int open_for_append(std::string_view name, int& err) {
    ignore_file_size_signal();
    const std::string resolved = resolve_dos_name(name);
    Followed f;
    err = resolved.empty() ? ENOENT : follow_links(resolved, f);
    if (err) return -1;
    // The links were already followed, so O_NOFOLLOW refuses one put there since; a /proc name is
    // the exception, as it must be opened through its link. The caller owns the descriptor
    // returned.
    const int fd =
        f.own_fd >= 0
            ? ::fcntl(f.own_fd, F_DUPFD_CLOEXEC, 0)
            : open_path(f.path,
                        O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | (f.magic ? 0 : O_NOFOLLOW),
                        0666);
    if (fd < 0) err = errno;
    return fd;
}

bool same_file(std::string_view a, std::string_view b) {
    auto id = [](std::string_view name, struct stat& st) {
        if (name == "-") return ::fstat(STDOUT_FILENO, &st) == 0;
        return stat_path(resolve_dos_name(name), st, true) == 0;
    };
    struct stat sa, sb;
    // Device and inode identify the file, so different paths, symbolic links and hard links to it
    // all match. A name that cannot be examined matches nothing, which lets an output that does
    // not exist yet pass.
    return id(a, sa) && id(b, sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

Backup plan_backup(std::string_view name, std::span<const uint8_t> content,
                   std::string_view target) {
    Backup b;
    const std::string base = resolve_dos_name(name);
    for (int n = 0; n <= kMaxBackups; ++n) {
        // The candidates are the name itself, then with ".1" up to ".999" added. The first that is
        // free, already holds the content or is no regular file is taken; a regular file with
        // other content is passed over, never overwritten.
        b.path = n == 0 ? base : resolve_dos_name(base + "." + std::to_string(n));
        if (!target.empty() && same_file(b.path, target)) {
            b.error = kBackupIsTarget;
            return b;
        }
        struct stat st;
        if (stat_path(b.path, st, true) != 0) {
            // ENOENT means the name is free; any other error ends the search, since the name's
            // state is unknown.
            if (errno != ENOENT) b.error = errno;
            return b;
        }
        // A device or FIFO named as the backup is written through like any output.
        if (!S_ISREG(st.st_mode)) return b;
        if (holds(b.path, content)) {
            b.reused = true;
            return b;
        }
    }
    b.error = kNoBackupName;
    b.path = base;
    return b;
}

Backup write_backup(std::string_view name, std::span<const uint8_t> content,
                    std::string_view target) {
    Backup b = plan_backup(name, content, target);
    if (b.error == 0 && !b.reused) b.error = write_file_atomic(b.path, content);
    return b;
}

std::string temporary_name(const std::string& target, pid_t pid, int attempt) {
    const SplitPath p = split_path(target);
    return p.dir + "." + temporary_base(p.leaf) + ".tmp" + std::to_string(pid) + "." +
           std::to_string(attempt);
}

void remove_stale_temporaries(const std::string& target) {
    const SplitPath p = split_path(target);
    const int fd = open_directory(p.dir);
    if (fd < 0) return;
    // The stream takes over `fd` and closes it at the end, yet `fd` stays usable for the calls in
    // the loop. Only when fdopendir fails must it be closed by hand.
    std::unique_ptr<DIR, int (*)(DIR*)> d(::fdopendir(fd), ::closedir);
    if (!d) {
        ::close(fd);
        return;
    }
    while (const dirent* e = ::readdir(d.get())) {
        const pid_t owner = temporary_owner(e->d_name, p.leaf);
        // A process that still runs may be writing it; kill(0) tells without signalling.
        if (owner <= 0 || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
        struct stat st;
        // Only regular files are removed, and a link is judged as itself and not by its target.
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
            ::unlinkat(fd, e->d_name, 0);
        }
    }
}

int sync_directory_of(const std::string& path) {
    const int fd = open_directory(split_path(path).dir);
    if (fd < 0) return errno;
    const int err = sync_fd(fd);
    ::close(fd);
    return err;
}

void ignore_file_size_signal() {
    struct sigaction sa {};
    // With the signal ignored, a write beyond the file size limit fails with EFBIG and takes the
    // normal error path, where the default action would end the process and leave the temporary
    // file behind. The setting holds for the whole process.
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGXFSZ, &sa, nullptr);
}

}  // namespace platform
