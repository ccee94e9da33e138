// What the Linux and the Windows lock files share: the refusals, and how a
// run settles on its working folder's lock once TakeLockFile has answered.

#include "simulator/working_folder_lock.h"
#include "simulator/working_folder_lock_internal.h"

namespace fs = std::filesystem;

// Like the other reasons, it ends without a full stop, because Acquire sets it in the middle of
// its own sentence.
std::string LinkLockFileReason(const fs::path& file) {
    return file.string() + " is a symbolic link, which Velmora does not follow";
}

std::string NotARegularLockFileReason(const fs::path& file) {
    return file.string() + " is not a regular file";
}

std::string CannotOpenLockFileReason(const fs::path& file, const std::string& systemText) {
    return "cannot open " + file.string() + ": " + systemText;
}

std::string CannotLockLockFileReason(const fs::path& file, const std::string& systemText) {
    return "cannot lock " + file.string() + ": " + systemText;
}

bool WorkingFolderLock::Acquire(const WorkingFolder& work, std::string& refusal) {
    // A second open of the file would carry its own flock and find this object's lock Busy, and
    // TakeLockFile would first reset fd_ to -1, losing the held descriptor.
    if (fd_ >= 0) {
        return true;
    }
    const fs::path& folder = work.path();
    std::string reason;
    switch (TakeLockFile(folder, kWorkingFolderLockName, fd_, reason)) {
        case LockResult::Held:
        // Unlocked leaves fd_ at -1, so the destructor closes nothing and a later Acquire tries
        // again.
        case LockResult::Unlocked:
            return true;
        case LockResult::Busy:
            refusal = "Another Velmora is working in this folder (" + folder.string() +
                      "). Wait until it has finished, or work in another folder, and start again.";
            return false;
        case LockResult::Refused:
            // Only Refused gets past the switch, and only then has TakeLockFile filled in the
            // reason used below.
            break;
    }
    refusal = "The working folder " + folder.string() +
              " cannot be locked against a second run: " + reason + ". Remove " +
              kWorkingFolderLockName +
              " there (Velmora makes it anew), or work in another folder, and start again.";
    return false;
}
