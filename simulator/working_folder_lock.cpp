/*
 * Keeps a second run out of a working folder by holding an flock on a file there; the open
 * descriptor in fd_ is the lock, and closing it gives the lock up.
 */
#include "simulator/working_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

WorkingFolderLock::~WorkingFolderLock() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool WorkingFolderLock::Acquire(std::string& refusal) {
    if (fd_ >= 0) {
        return true;
    }
    // Without O_CLOEXEC a program started by this one would inherit the descriptor and could hold
    // the lock after this process has ended.
    const int fd = open(kWorkingFolderLockName, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        return true;
    }
    int result;
    do {
        result = flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0 && errno == EWOULDBLOCK) {
        close(fd);
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::current_path(error);
        refusal = "Another Velmora is working in this folder (" + folder.string() +
                  "). Wait until it has finished, or work in another folder, and start again.";
        return false;
    }
    fd_ = fd;
    return true;
}
