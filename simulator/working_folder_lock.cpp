/*
 * Takes a lock file with POSIX calls: the name is opened without following a link, the open
 * descriptor is checked to be a regular file, and flock is then tried without waiting. The
 * descriptor handed out is the lock itself, so it must stay open for as long as the lock is
 * wanted. WorkingFolderLock keeps it and closes it on destruction.
 */
#include "simulator/working_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "simulator/working_folder_lock_internal.h"

namespace fs = std::filesystem;

namespace {

// O_NONBLOCK: a named pipe under the name would otherwise wait for a writer.
constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

bool FolderIsWritable(const fs::path& folder) {
    return ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
}

int OpenLockFile(const fs::path& file, int& error) {
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | kOpenFlags, 0644);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        // flock needs no write access: a lock file of mode 444, or one in a
        // read-only folder, still serves.
        fd = ::open(file.c_str(), O_RDONLY | kOpenFlags);
    }
    // After the second try this is the read-only open's errno: a missing lock file in a read-only
    // folder gives ENOENT, not EACCES.
    error = fd < 0 ? errno : 0;
    return fd;
}

}  // namespace

LockResult TakeLockFile(const fs::path& folder, const char* name, int& fd, std::string& reason) {
    fd = -1;
    const fs::path file = folder / name;
    int error = 0;
    const int opened = OpenLockFile(file, error);
    if (opened < 0) {
        struct stat named {};
        if (error == ELOOP || (::lstat(file.c_str(), &named) == 0 && S_ISLNK(named.st_mode))) {
            reason = LinkLockFileReason(file);
            return LockResult::Refused;
        }
        // Asked after the link check, so a link in a read-only folder is refused, not worked
        // around.
        if (!FolderIsWritable(folder)) {
            return LockResult::Unlocked;
        }
        reason = CannotOpenLockFileReason(file, std::strerror(error));
        return LockResult::Refused;
    }
    struct stat info {};
    // Asks the open descriptor, so the answer holds for the file being locked even if the name is
    // replaced meanwhile.
    if (::fstat(opened, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(opened);
        reason = NotARegularLockFileReason(file);
        return LockResult::Refused;
    }
    int result;
    do {
        result = ::flock(opened, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Saved first, since close may change errno.
        const int lockError = errno;
        ::close(opened);
        if (lockError == EWOULDBLOCK) {
            return LockResult::Busy;
        }
        reason = CannotLockLockFileReason(file, std::strerror(lockError));
        return LockResult::Refused;
    }
    fd = opened;
    return LockResult::Held;
}

WorkingFolderLock::~WorkingFolderLock() {
    if (fd_ >= 0) {
        close(fd_);
    }
}
