#include "simulator/simulator_files_lock.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "simulator/simulator_files_lock_internal.h"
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

}  // namespace

// From the kernel's table of locks: the process and the working folder it
// runs in, when this user may see them.
std::string WhoHoldsSimulatorLock(const fs::path& file) {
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

SimulatorFilesLock::~SimulatorFilesLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

fs::path SimulatorLockFolder() {
    const fs::path folder = WinePrefix();
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error)) {
        return {};
    }
    return folder;
}

// The kernel names the holder of a lock itself (WhoHoldsSimulatorLock).
void NoteSimulatorLockHolder(int) {}
