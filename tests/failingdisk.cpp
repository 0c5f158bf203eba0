/*
 * Replaces write, fsync and openat with versions that can fail on request. A test arms a failure
 * by storing an errno value in an atomic, where 0 means none; the matching call takes it with
 * exchange(0), so it happens once. Everything else goes to the kernel through syscall, since
 * calling the plain function would come straight back here.
 */
#include "failingdisk.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<int> g_fileSyncError{0};
std::atomic<int> g_folderSyncError{0};
std::atomic<int> g_unnamedFileError{0};
std::atomic<int> g_writeError{0};
std::atomic<long long> g_writeRoom{0};

} // namespace

void failNextSync(SyncedKind kind, int error)
{
    (kind == SyncedKind::File ? g_fileSyncError : g_folderSyncError) = error;
}

void refuseNextUnnamedFile(int error)
{
    g_unnamedFileError = error;
}

void failWritesAfter(long long bytes, int error)
{
    // Set before the error, because write looks at the room only once it sees an error armed.
    g_writeRoom = bytes;
    g_writeError = error;
}

bool failurePending()
{
    return g_fileSyncError != 0 || g_folderSyncError != 0 || g_unnamedFileError != 0
           || g_writeError != 0;
}

extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    struct stat info{};
    // Only regular files count, so output to a pipe or terminal neither uses up room nor fails.
    if (g_writeError != 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const long long room = g_writeRoom;
        if (room == 0) {
            errno = g_writeError.exchange(0);
            return -1;
        }
        // With room 10 and two writes of 6, the first leaves 4, the second writes just 4, and the
        // third fails.
        size = size_t(std::min<long long>(room, (long long)size));
        g_writeRoom -= (long long)size;
    }
    return ssize_t(::syscall(SYS_write, fd, data, size));
}

extern "C" int fsync(int fd)
{
    struct stat info{};
    if (::fstat(fd, &info) == 0) {
        std::atomic<int> &error = S_ISDIR(info.st_mode) ? g_folderSyncError : g_fileSyncError;
        if (const int failure = error.exchange(0)) {
            errno = failure;
            return -1;
        }
    }
    return int(::syscall(SYS_fsync, fd));
}

extern "C" int openat(int folder, const char *path, int flags, ...)
{
    // O_TMPFILE contains the O_DIRECTORY bit, so all its bits must match; otherwise opening a
    // folder would count.
    const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
    mode_t mode = 0;
    // Callers pass a mode only with these flags; reading an absent argument would be undefined.
    if ((flags & O_CREAT) != 0 || unnamed) {
        va_list arguments;
        va_start(arguments, flags);
        mode = mode_t(va_arg(arguments, int));
        va_end(arguments);
    }
    if (unnamed) {
        if (const int failure = g_unnamedFileError.exchange(0)) {
            errno = failure;
            return -1;
        }
    }
    return int(::syscall(SYS_openat, folder, path, flags, mode));
}
