#include "simulator/carried_tools.h"

#include <filesystem>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <system_error>
#include <vector>

#include "simulator/carried_tools_internal.h"
#include "simulator/interrupts.h"
#include "simulator/process_exit.h"

namespace {

struct Outcome {
    std::string path;
    const char* failedStep = nullptr;
    int error = 0;
    std::string detail;  // a sentence for the user after the message, or empty
};

Outcome Failure(const char* step, int error) {
    return {std::string(), step, error, std::string()};
}

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    int get() const { return fd_; }
    // Closes now and reports the error of close, which can be the first sign
    // of a failed write on some file systems.
    int Close() {
        int result = close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

  private:
    int fd_;
};

// TMPDIR when set, else /tmp, as an absolute folder, or the errno that
// makes it unusable.
int NamedTempFolder(std::string& folder) {
    const char* fromEnvironment = std::getenv("TMPDIR");
    folder = fromEnvironment && *fromEnvironment ? fromEnvironment : "/tmp";
    if (folder.front() != '/') {
        char* current = getcwd(nullptr, 0);
        if (!current) {
            return errno;
        }
        folder = std::string(current) + "/" + folder;
        std::free(current);
    }
    return 0;
}

std::string ModeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned int>(mode & 07777));
    return text;
}

// Why another user could change what `folder` holds, a folder on the way to
// the temporary folder `temporary`; empty when nobody but this user and the
// superuser can. Such a user could rename the run's folder and put a program
// of their own under a tool's name, which this program would then run.
std::string ForeignControl(const std::string& folder, const struct stat& info,
                           const std::string& temporary) {
    const std::string which =
        folder == temporary
            ? "The temporary folder " + temporary
            : "The folder " + folder + " on the way to the temporary folder " + temporary;
    if (info.st_uid != 0 && info.st_uid != geteuid()) {
        return which + " belongs to another user (uid " + std::to_string(info.st_uid) + ")";
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) && !(info.st_mode & S_ISVTX)) {
        return which + " can be written by other users (mode " + ModeText(info.st_mode) +
               ", without the sticky bit)";
    }
    return std::string();
}

// The real path of the temporary folder, checked from the root down, as an
// absolute folder without a trailing slash ("" for the root). Returns 0 or
// the errno that makes it unusable; `refusal` tells the user when it is one
// that other users control.
int GetTempFolder(std::string& folder, std::string& refusal) {
    std::string named;
    if (int error = NamedTempFolder(named)) {
        return error;
    }
    // The tools run from the real path: a link on the way could be turned
    // elsewhere after the check.
    char* real = realpath(named.c_str(), nullptr);
    if (!real) {
        return errno;
    }
    folder = real;
    std::free(real);
    struct stat info;
    if (stat(folder.c_str(), &info) != 0) {
        return errno;
    }
    if (!S_ISDIR(info.st_mode)) {
        return ENOTDIR;
    }
    std::vector<std::string> steps = {"/"};
    for (size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        steps.push_back(folder.substr(0, slash));
    }
    if (folder != "/") {
        steps.push_back(folder);
    }
    for (const std::string& step : steps) {
        if (lstat(step.c_str(), &info) != 0) {
            return errno;
        }
        if (std::string why = ForeignControl(step, info, folder); !why.empty()) {
            refusal = why +
                      ", who could put a program of theirs in place of a tool. Set TMPDIR "
                      "to a folder of your own (TMPDIR=$HOME/tmp, made first).";
            return EPERM;
        }
    }
    if (folder == "/") {
        folder.clear();
    }
    return 0;
}

// The tools of one run live in a folder of its own below the temporary
// folder, "velmora-run-XXXXXX" (mode 0700), which holds "run.lock" locked for
// as long as the run lives. The folder goes when the run ends; a run that was
// killed leaves it, and the next run removes it, knowing it for one whose
// owner has ended by the lock it can take, or, killed before it made the
// lock, by an empty folder that has been there for a minute.
constexpr const char* kRunFolderStart = "velmora-run-";
constexpr const char* kRunLockName = "run.lock";
// The lock while it is being made, before it is held and takes its name.
constexpr const char* kUnnamedRunLockName = "run.lock.new";

// How long a run folder may be without its lock before it counts as left by
// a run killed between making the folder and the lock.
constexpr time_t kLocklessFolderSeconds = 60;

struct RunFolder {
    std::string parent;  // the temporary folder it is in
    std::string path;
    int lockFd = -1;
};
std::vector<RunFolder> runFolders;

// Removes the regular files of `folder`, the scratch folders of its stages
// with everything in them (links removed, never followed), and then the
// folder; a folder that holds anything else is left (it is not one this
// program made). The lock goes last, so a folder whose removal is cut short
// still shows by its free lock that its run has ended.
void RemoveFolderOfFiles(const std::string& folder) {
    if (DIR* entries = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(entries)) {
            const std::string name = entry->d_name;
            if (name == "." || name == ".." || name == kRunLockName) {
                continue;
            }
            const std::string path = folder + "/" + name;
            struct stat info;
            if (lstat(path.c_str(), &info) != 0) {
                continue;
            }
            if (S_ISREG(info.st_mode)) {
                unlink(path.c_str());
            } else if (S_ISDIR(info.st_mode) && name.rfind(kScratchFolderStart, 0) == 0) {
                std::error_code error;
                std::filesystem::remove_all(path, error);
            }
        }
        closedir(entries);
    }
    unlink((folder + "/" + kRunLockName).c_str());
    rmdir(folder.c_str());
}

void RemoveRunFolders() {
    // A folder without its lock would pass for a run that is just starting, and
    // stay for ever.
    HoldInterrupts held;
    for (RunFolder& folder : runFolders) {
        RemoveFolderOfFiles(folder.path);
        if (folder.lockFd >= 0) {
            close(folder.lockFd);
        }
    }
    runFolders.clear();
}

// The folders of runs that have ended without removing them: ours, real
// folders (not links), whose lock nobody holds. One without its lock file may
// be a run that is just making it, and is left alone.
void RemoveFoldersOfEndedRuns(const std::string& parent) {
    DIR* entries = opendir(parent.empty() ? "/" : parent.c_str());
    if (!entries) {
        return;
    }
    std::vector<std::string> ended;
    while (const dirent* entry = readdir(entries)) {
        const std::string name = entry->d_name;
        if (name.rfind(kRunFolderStart, 0) != 0) {
            continue;
        }
        const std::string path = parent + "/" + name;
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
            continue;
        }
        const std::string lock = path + "/" + kRunLockName;
        const int fd = open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            // A run names its lock at once; one whose folder has stayed
            // without it this long was killed in between, perhaps with the
            // lock made but not yet named.
            // rmdir takes only an empty folder, so nothing else in it goes.
            if (errno == ENOENT && time(nullptr) - info.st_mtime > kLocklessFolderSeconds) {
                unlink((path + "/" + kUnnamedRunLockName).c_str());
                rmdir(path.c_str());
            }
            continue;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ended.push_back(path);
        }
        close(fd);
    }
    closedir(entries);
    HoldInterrupts held;
    for (const std::string& path : ended) {
        RemoveFolderOfFiles(path);
    }
}

int MakeRunFolder(const std::string& parent, std::string& folder);

// This run's folder in the temporary folder `parent`, made on first use.
// Returns 0 or the errno that stopped it.
int GetRunFolder(const std::string& parent, std::string& folder) {
    for (const RunFolder& run : runFolders) {
        if (run.parent == parent) {
            folder = run.path;
            return 0;
        }
    }
    RemoveFoldersOfEndedRuns(parent);
    HoldInterrupts held;
    return MakeRunFolder(parent, folder);
}

int MakeRunFolder(const std::string& parent, std::string& folder) {
    std::string pattern = parent + "/" + kRunFolderStart + "XXXXXX";
    // mkdtemp's 0700 is cut by the umask; the owner needs all three.
    if (!mkdtemp(pattern.data()) || chmod(pattern.c_str(), 0700) != 0) {
        const int error = errno;
        rmdir(pattern.c_str());
        return error;
    }
    // The lock takes its name only once it is held: a run that cleans up
    // after ended ones must never find it free while this run is starting,
    // and take this folder for one of theirs.
    const std::string lock = pattern + "/" + kRunLockName;
    const std::string unnamed = pattern + "/" + kUnnamedRunLockName;
    const int fd = open(unnamed.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 || flock(fd, LOCK_EX) != 0 || rename(unnamed.c_str(), lock.c_str()) != 0) {
        const int error = errno;
        if (fd >= 0) {
            close(fd);
        }
        RemoveFolderOfFiles(pattern);
        return error;
    }
    if (runFolders.empty()) {
        AddExitCleanup(RemoveRunFolders);
    }
    runFolders.push_back({parent, pattern, fd});
    folder = pattern;
    return 0;
}

// Why the last extraction of this thread failed, 0 when it did not.
thread_local int lastExtractionError = 0;

// Names must not be guessable by another user of the shared folder, or they
// could be taken in advance; a clock-based number is the fallback only.
unsigned int RandomNameNumber() {
    unsigned int value = 0;
    if (getrandom(&value, sizeof value, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof value)) {
        return value;
    }
    static unsigned int counter = 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<unsigned int>(now.tv_nsec) ^ (static_cast<unsigned int>(getpid()) << 16) ^
           ++counter * 2654435761u;
}

int WriteAll(int fd, const unsigned char* bytes, size_t size) {
    while (size > 0) {
        ssize_t written = write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (written == 0) {
            return EIO;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

Outcome Extract(int number) {
    const CarriedTool* tool = FindCarriedTool(number);
    if (!tool) {
        return Failure("FindResource", ENOENT);
    }
    const size_t size = static_cast<size_t>(tool->end - tool->begin);
    if (size == 0) {
        return Failure("LoadResource", ENODATA);
    }

    std::string temporaryFolder;
    std::string refusal;
    if (int error = GetTempFolder(temporaryFolder, refusal)) {
        Outcome failed = Failure("GetTempPath", error);
        failed.detail = refusal;
        return failed;
    }
    std::string folder;
    if (int error = GetRunFolder(temporaryFolder, folder)) {
        return Failure("GetTempFileName", error);
    }

    // Both names are created exclusively: an existing file or link of either
    // name belongs to someone else and is never opened, emptied or removed.
    CreatedFile reservation;
    CreatedFile executable;
    std::string executablePath;
    int executableFd = -1;
    for (int attempt = 0; attempt < kNameAttempts && executableFd < 0; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "/qor%X", RandomNameNumber());
        const std::string base = folder + name;
        const std::string reservationPath = base + ".tmp";
        int reservationFd = open(reservationPath.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (reservationFd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return Failure("GetTempFileName", errno);
        }
        close(reservationFd);
        reservation.Set(reservationPath);

        executablePath = base + ".exe";
        // Close-on-exec: a process started by another thread while the file is
        // still open for writing would otherwise make running it fail (ETXTBSY).
        executableFd = open(executablePath.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
        if (executableFd < 0) {
            if (errno == EEXIST) {
                reservation.Remove();
                continue;
            }
            return Failure("CFile::Open", errno);
        }
    }
    if (executableFd < 0) {
        return Failure("GetTempFileName", EEXIST);
    }
    FileDescriptor fd(executableFd);
    executable.Set(executablePath);

    // The umask may have taken the owner's execute right away.
    if (fchmod(fd.get(), 0700) != 0) {
        return Failure("CFile::Open", errno);
    }
    if (int error = WriteAll(fd.get(), tool->begin, size)) {
        return Failure("CFile::Write/Flush/Close", error);
    }
    // Some file systems cannot sync (EINVAL); their data is as safe as it gets.
    if (fsync(fd.get()) != 0 && errno != EINVAL) {
        return Failure("CFile::Write/Flush/Close", errno);
    }
    if (int error = fd.Close()) {
        return Failure("CFile::Write/Flush/Close", error);
    }

    reservation.Keep();
    executable.Keep();
    return {executablePath, nullptr, 0, std::string()};
}

}  // namespace

void RemoveCreatedFile(const std::filesystem::path& path) {
    unlink(path.c_str());
}

std::string ExtractTool(int number) {
    lastExtractionError = 0;
    Outcome outcome;
    try {
        outcome = Extract(number);
    } catch (const std::bad_alloc&) {
        outcome = Failure("UNEXPECTED", ENOMEM);
    } catch (const std::system_error& error) {
        outcome = Failure("UNEXPECTED", error.code().value());
    } catch (...) {
        outcome = Failure("UNEXPECTED", errno);
    }
    if (outcome.failedStep) {
        lastExtractionError = outcome.error;
        ShowExtractionFailure(outcome.failedStep, number, static_cast<unsigned int>(outcome.error),
                              outcome.detail);
        return std::string();
    }
    return outcome.path;
}

void DeleteExtractedTool(const std::string& executablePath) {
    if (executablePath.empty()) {
        return;
    }
    unlink(executablePath.c_str());
    const std::string extension = ".exe";
    if (executablePath.size() > extension.size() &&
        executablePath.compare(executablePath.size() - extension.size(), extension.size(),
                               extension) == 0) {
        const std::string reservation =
            executablePath.substr(0, executablePath.size() - extension.size()) + ".tmp";
        unlink(reservation.c_str());
    }
}

void RemoveEndedRunFolders() {
    std::string folder;
    std::string refusal;
    if (GetTempFolder(folder, refusal) == 0) {
        RemoveFoldersOfEndedRuns(folder);
    }
}

std::string TemporaryFolderRefusal() {
    std::string folder;
    std::string refusal;
    GetTempFolder(folder, refusal);
    return refusal;
}

std::string TemporaryFolderTrouble() {
    std::string folder;
    std::string refusal;
    if (GetTempFolder(folder, refusal) != 0) {
        return refusal;
    }
    const std::string shown = folder.empty() ? "/" : folder;
    struct statvfs room {};
    if (statvfs(shown.c_str(), &room) != 0) {
        return std::string();
    }
    const std::string elsewhere =
        " Set TMPDIR to a folder of your own on another file system (TMPDIR=$HOME/tmp, made "
        "first).";
    if (room.f_flag & ST_NOEXEC) {
        return "The temporary folder " + shown +
               " is mounted noexec, so the tools written there cannot run." + elsewhere;
    }
    const unsigned long long free = static_cast<unsigned long long>(room.f_bavail) * room.f_frsize;
    if (lastExtractionError == ENOSPC || lastExtractionError == EDQUOT ||
        free < LargestToolSize()) {
        return FullTemporaryFolderText(
            shown, free,
            "TMPDIR to a folder of your own elsewhere (TMPDIR=$HOME/tmp, made first).");
    }
    return std::string();
}
