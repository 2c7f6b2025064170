// One keyboard, one program at a time: a line is held with an exclusive flock(2) for as long as
// it is open, on the device node itself or, for the virtual line's socket (which cannot be
// opened), on the file PATH.lock beside it. A program that finds it held learns which process
// holds it from /proc/locks.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform {

// Takes the lock on `fd`, the open device `path`, without waiting. False when another process
// holds it; `error` then says "the keyboard is in use by process N". A lock this process holds
// already (the cable and a serial port named alike) lets it go on.
bool lock_device(int fd, const std::string& path, std::string* error);

// Opens and locks PATH.lock beside the socket `path`; the descriptor holds the lock until it is
// closed. -1 when it is held (or cannot be made), with `error` set as by lock_device.
int lock_socket(const std::string& path, std::string* error);

// Removes PATH.lock beside the socket `path` when no program holds it (KBEMU at its end).
void remove_socket_lock(const std::string& path);

// The process that holds a flock on `path` (0 when none is listed).
pid_t holder_of(const std::string& path);

// "the keyboard is in use by process N" for the process that holds a flock on `path` (the
// device, or PATH.lock), or "... by another process" when none can be named.
std::string in_use_message(const std::string& path);

}  // namespace platform
