#pragma once

#include <string>

// The name of the lock file in the working folder.
inline constexpr const char* kWorkingFolderLockName = "velmora.lock";

// One run per working folder: two runs in one folder would share temp.sca
// and the traffic text files, and each would read the other's output as its
// own. The lock is advisory (flock) on velmora.lock in the current folder and
// is held until the object goes, or the process ends, however it ends.
class WorkingFolderLock {
  public:
    WorkingFolderLock() = default;
    ~WorkingFolderLock();
    WorkingFolderLock(const WorkingFolderLock&) = delete;
    WorkingFolderLock& operator=(const WorkingFolderLock&) = delete;

    // False, with a sentence for the user, when another run holds the lock.
    // A folder in which the lock file cannot be created (read-only) is not
    // refused: no run can change anything there, so none can spoil another.
    bool Acquire(std::string& refusal);

  private:
    int fd_ = -1;
};
