#include "simulator/carried_tools.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <system_error>

#include "simulator/message_presenter.h"

// The tool executables, assembled into the program by tools/carried/CMakeLists.txt.
extern "C" {
extern const unsigned char velmora_tool_138_begin[];
extern const unsigned char velmora_tool_138_end[];
extern const unsigned char velmora_tool_139_begin[];
extern const unsigned char velmora_tool_139_end[];
extern const unsigned char velmora_tool_140_begin[];
extern const unsigned char velmora_tool_140_end[];
}

namespace {

struct CarriedTool {
    int number;
    const unsigned char* begin;
    const unsigned char* end;
};

const CarriedTool kCarriedTools[] = {
    {kToolSceneryDisassembler, velmora_tool_138_begin, velmora_tool_138_end},
    {kToolTrafficCompiler, velmora_tool_139_begin, velmora_tool_139_end},
    {kToolTrafficDecompiler, velmora_tool_140_begin, velmora_tool_140_end},
};

// A name that is tried this often and always found taken means something is
// flooding the folder; give up rather than loop.
constexpr int kNameAttempts = 1000;

struct Outcome {
    std::string path;
    const char* failedStep = nullptr;
    int error = 0;
};

Outcome Failure(const char* step, int error) {
    return {std::string(), step, error};
}

// Removes a file this extraction created unless it is handed to the caller.
class CreatedFile {
  public:
    CreatedFile() = default;
    CreatedFile(const CreatedFile&) = delete;
    CreatedFile& operator=(const CreatedFile&) = delete;
    ~CreatedFile() { Remove(); }

    void Set(const std::string& path) { path_ = path; }
    void Keep() { path_.clear(); }
    void Remove() {
        if (!path_.empty()) {
            unlink(path_.c_str());
            path_.clear();
        }
    }

  private:
    std::string path_;
};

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

const CarriedTool* FindCarriedTool(int number) {
    for (const CarriedTool& tool : kCarriedTools) {
        if (tool.number == number) {
            return &tool;
        }
    }
    return nullptr;
}

// TMPDIR when set, else /tmp, as an absolute folder without a trailing slash.
// Returns 0 or the errno that makes it unusable.
int GetTempFolder(std::string& folder) {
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
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    struct stat info;
    if (stat(folder.c_str(), &info) != 0) {
        return errno;
    }
    if (!S_ISDIR(info.st_mode)) {
        return ENOTDIR;
    }
    if (folder == "/") {
        folder.clear();
    }
    return 0;
}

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

    std::string folder;
    if (int error = GetTempFolder(folder)) {
        return Failure("GetTempPath", error);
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
    return {executablePath, nullptr, 0};
}

}  // namespace

std::string ExtractTool(int number) {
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
        char text[200];
        std::snprintf(text, sizeof text, "%s failed during extraction of (%d) - 0x%X",
                      outcome.failedStep, number, static_cast<unsigned int>(outcome.error));
        ShowMessageWithoutOwner(text, kProductName, MessageIcon::Error);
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
