// The one way every program writes a file. A regular file is replaced atomically by a
// temporary file renamed over it, keeping its mode, owner and group; a symbolic link (or a
// chain of them) is followed and its target written the same way, the links kept; a file with
// several hard links is written in place once its old content is safe; anything that is not a
// regular file (device, FIFO, terminal, a descriptor's name such as /proc/self/fd/1) is opened
// and written through; "-" is standard output. Temporary files are created O_EXCL|O_NOFOLLOW
// with mode 0600 (or the final mode when stricter) beside the target, with names that fit
// NAME_MAX, and file and directory are synced. Backups keep every older copy that differs.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Failures of the policy that are no errno value; error_text() tells them.
inline constexpr int kOwnerNotKept = 0x10001;         // the old file's owner cannot be given back
inline constexpr int kSharedDirectoryLink = 0x10002;  // a link of another user in /tmp and alike
inline constexpr int kSameFile = 0x10003;             // the output is the input
inline constexpr int kBackupIsTarget = 0x10004;       // the backup is the file being written
inline constexpr int kNoBackupName = 0x10005;         // every numbered backup name is taken

// strerror(3) for errno values, the texts of the policy's own failures above.
std::string error_text(int err);

// How a FileWriter reaches its target.
enum class WriteMethod {
    kReplace,  // temporary file renamed over the target (or created as it)
    kInPlace,  // a file with several hard links: its content rewritten, old content kept aside
    kThrough,  // not a regular file, or standard output: written as it is
};

// Writes one output. open() decides the method and checks everything that can be checked
// before a byte is written; commit() makes the new content the file's. Destroyed without
// commit, nothing of the target changes and the temporary file is removed.
class FileWriter {
  public:
    FileWriter() = default;
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Prepares writing the DOS-style `name` ("-" is standard output). A non-empty `input`
    // names the file the output is made from: the same file (device and inode) is refused
    // with kSameFile. Returns 0 or the error.
    int open(std::string_view name, std::string_view input = {});
    // Appends bytes; returns 0, or the first error (later writes return it too).
    int write(std::span<const uint8_t> data);
    int write(const void* data, size_t n) {
        return write(std::span(static_cast<const uint8_t*>(data), n));
    }
    // Flushes and puts the new content in place; returns 0 or the first error.
    int commit();
    // Drops what was written; the target stays as it was.
    void discard();

    // The file written: the resolved name, or the target of its links; "-" for standard output.
    const std::string& path() const { return path_; }
    bool existed() const { return existed_; }
    WriteMethod method() const { return method_; }
    // Why the case-insensitive lookup passed over a name ("" when it did not).
    const std::string& note() const { return note_; }

  private:
    int fail(int err);

    std::string path_, temp_, note_;
    WriteMethod method_ = WriteMethod::kReplace;
    int fd_ = -1;   // the temporary file, or the file written through
    int dir_ = -1;  // the directory of path_ (replace and in place)
    bool existed_ = false;
    mode_t mode_ = 0;
    int error_ = 0;
};

// Writes the whole file through a FileWriter. Returns 0 or the error (EFBIG past the file
// size limit).
int write_file_atomic(std::string_view name, std::span<const uint8_t> data,
                      std::string_view input = {});

// Opens a DOS-style name for appending (a printer file), creating it 0666 & ~umask; links are
// followed under the same rules as FileWriter. Returns the descriptor, or -1 with the error in
// `err`.
int open_for_append(std::string_view name, int& err);

// Whether two names stand for the same existing file (device and inode; "-" is standard
// output).
bool same_file(std::string_view a, std::string_view b);

// The backup rule. Keeps `content` as the backup `name` (say NAME.BAK) without ever losing an
// older backup: a free name is written; a name that already holds these bytes is reused;
// one that holds other bytes is kept and the next of NAME.1, NAME.2, ... is tried the same
// way. A backup that is the file `target` (being written) is refused with kBackupIsTarget.
struct Backup {
    int error = 0;
    std::string path;     // the name used, for messages
    bool reused = false;  // it already held these bytes
};
Backup write_backup(std::string_view name, std::span<const uint8_t> content,
                    std::string_view target = {});
// The name write_backup would use (and whether it would reuse it), writing nothing: for a
// question or message before the write.
Backup plan_backup(std::string_view name, std::span<const uint8_t> content,
                   std::string_view target = {});

// The temporary file a save of process `pid` writes beside `target` (a resolved path), try
// number `attempt`: ".NAME.tmp<pid>.<attempt>" in the same directory, NAME cut to its first
// 223 bytes so the whole stays within NAME_MAX.
std::string temporary_name(const std::string& target, pid_t pid, int attempt);

// Removes the temporary files beside `target` (a resolved path) that saves of processes no
// longer running left behind (killed between writing and renaming).
void remove_stale_temporaries(const std::string& target);

// Makes a rename in the directory of `path` durable (fsync of the directory). Returns 0, or
// the errno value of the failure; a file system that cannot sync directories counts as done.
int sync_directory_of(const std::string& path);

// Makes a write past the process's file size limit (ulimit -f) fail with EFBIG instead of
// killing the program with SIGXFSZ, so the caller's error path runs. FileWriter calls it.
void ignore_file_size_signal();

}  // namespace platform
