#pragma once

#include <filesystem>
#include <string>

#include "simulator/working_folder.h"

// The name of the lock file in the working folder.
inline constexpr const char* kWorkingFolderLockName = "velmora.lock";

// How taking a lock file went.
enum class LockResult {
    Held,      // this process holds it now
    Busy,      // another process holds it
    Unlocked,  // the folder cannot be written at all, so nobody can spoil it
    Refused,   // the lock file cannot be used (a link, not a file, no access)
};

// Takes the advisory lock (flock) of the file `name` in `folder` without waiting,
// creating the file when it is missing. A link under the name is never
// followed, and a file that cannot be opened for writing (mode 444) is
// opened for reading, which flock takes as well. On Held, `fd` holds the
// lock until it is closed or the process ends, however it ends; otherwise
// `reason` says what is wrong with the file for Refused.
LockResult TakeLockFile(const std::filesystem::path& folder, const char* name, int& fd,
                        std::string& reason);

// One run per working folder: two runs in one folder would share temp.sca
// and the traffic text files, and each would read the other's output as its
// own. The lock is on velmora.lock in the working folder and is held until
// the object goes.
class WorkingFolderLock {
  public:
    WorkingFolderLock() = default;
    ~WorkingFolderLock();
    WorkingFolderLock(const WorkingFolderLock&) = delete;
    WorkingFolderLock& operator=(const WorkingFolderLock&) = delete;

    // False, with a sentence for the user, when another run holds the lock or
    // the lock file cannot be used. Only a folder that cannot be written at
    // all is worked in without the lock: no run can change anything there,
    // so none can spoil another.
    bool Acquire(const WorkingFolder& folder, std::string& refusal);

  private:
    int fd_ = -1;
};
