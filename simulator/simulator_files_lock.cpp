#include "simulator/simulator_files_lock.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "simulator/simulator_root.h"
#include "simulator/working_folder_lock.h"

namespace fs = std::filesystem;

namespace {

// The working folder of run `pid`: where the lock of a working folder that it
// holds lies, as a run does not work in its own current folder. Empty when
// this user may not see the process's files, or it holds no such lock.
fs::path WorkingFolderOf(long pid) {
    std::error_code error;
    fs::directory_iterator entry("/proc/" + std::to_string(pid) + "/fd", error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        std::error_code unreadable;
        const fs::path file = fs::read_symlink(entry->path(), unreadable);
        if (!unreadable && file.filename() == kWorkingFolderLockName) {
            return file.parent_path();
        }
    }
    return {};
}

// Who holds the lock of `file`, from the kernel's table of locks: the
// process and the working folder it runs in, when this user may see them.
std::string WhoHolds(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        return file.string();
    }
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        // "1: FLOCK  ADVISORY  WRITE 4242 08:01:1234567 0 EOF"
        std::istringstream fields(line);
        std::string number, kind, advisory, mode, where;
        long pid = 0;
        if (!(fields >> number >> kind >> advisory >> mode >> pid >> where) || kind != "FLOCK") {
            continue;
        }
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(where.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3 ||
            inode != info.st_ino || major != ::major(info.st_dev) ||
            minor != ::minor(info.st_dev)) {
            continue;
        }
        const fs::path folder = WorkingFolderOf(pid);
        return "process " + std::to_string(pid) +
               (folder.empty() ? std::string() : ", working folder " + folder.string());
    }
    return file.string();
}

}  // namespace

SimulatorFilesLock::~SimulatorFilesLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool SimulatorFilesLock::Acquire(const std::string& what, std::string& refusal) {
    if (fd_ >= 0) {
        return true;
    }
    const fs::path folder = WinePrefix();
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error)) {
        return true;
    }
    std::string reason;
    switch (TakeLockFile(folder, kSimulatorLockName, fd_, reason)) {
        case LockResult::Held:
            return true;
        case LockResult::Unlocked:
            return true;
        case LockResult::Busy:
            refusal = "Another Velmora run is writing the simulator's " + what + " (" +
                      WhoHolds(folder / kSimulatorLockName) + "); try again when it has finished.";
            return false;
        case LockResult::Refused:
            break;
    }
    refusal = "The simulator's " + what +
              " cannot be locked against another Velmora run: " + reason + ". Remove " +
              (folder / kSimulatorLockName).string() + " (Velmora makes it anew) and try again.";
    return false;
}
