#include "simulator/file_io.h"

#include "simulator/ascii_text.h"

#ifndef _WIN32
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

// The Windows build of the carried tools has these in file_io_windows.cpp.
#ifndef _WIN32
namespace {

std::string Reason(const std::string& what, const fs::path& path, int error) {
    return what + " " + path.string() + ": " + std::strerror(error);
}

mode_t NewFileMode(const fs::path& target) {
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) {
        return existing.st_mode & 07777;
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool ReadWholeFile(const fs::path& path, std::string& bytes, std::string& error) {
    // Without O_NONBLOCK, opening a named pipe waits for a writer, possibly
    // forever; the check below then refuses whatever is not a regular file.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = Reason("cannot open", path, errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? Reason("cannot read", path, EISDIR)
                                      : "cannot read " + path.string() + ": not a regular file";
        ::close(fd);
        return false;
    }
    std::string content;
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = Reason("cannot read", path, errno);
            ::close(fd);
            return false;
        }
        if (n == 0) {
            break;
        }
        content.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    bytes = std::move(content);
    return true;
}

bool OpenRegularFile(const fs::path& path, std::ifstream& in) {
    // O_NONBLOCK lets a named pipe open without a writer, so that it can be
    // refused; the stream then opens the very file checked, not the name again.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        in.open("/proc/self/fd/" + std::to_string(fd), std::ios::binary);
        if (!in.is_open()) {
            in.open(path, std::ios::binary);  // no /proc: by the name it was checked under
        }
    }
    ::close(fd);
    return in.is_open();
}

namespace {

// A file reached through a symbolic link is replaced where the link points,
// so the link itself (often how users share one file between folders) stays.
fs::path ThroughLinks(fs::path target) {
    std::error_code error;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(target, error)); ++hops) {
        fs::path next = fs::read_symlink(target, error);
        if (error) {
            break;
        }
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;
}

// The hidden name a StagedFile writes `target` under, with mkstemp's six
// letters or digits in place of the X's.
std::string TemporaryPattern(const fs::path& target) {
    return "." + target.filename().string() + ".XXXXXX";
}

bool IsTemporaryNameOf(std::string_view entry, std::string_view name) {
    constexpr size_t kUnique = 6;
    if (entry.size() != name.size() + 2 + kUnique || entry.front() != '.' ||
        entry[1 + name.size()] != '.' ||
        !EqualsIgnoringAsciiCase(entry.substr(1, name.size()), name)) {
        return false;
    }
    return std::all_of(entry.end() - kUnique, entry.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

fs::path FolderOf(const fs::path& target) {
    return target.parent_path().empty() ? fs::path(".") : target.parent_path();
}

// Flushes a folder's entries, so that a rename or removal in it survives a
// power cut; a failure changes nothing that is already done.
bool SyncFolder(const fs::path& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        return false;
    }
    const bool synced = ::fsync(dir) == 0;
    ::close(dir);
    return synced;
}

void ReleaseLock(int& lock) {
    if (lock >= 0) {
        ::close(lock);
        lock = -1;
    }
}

}  // namespace

StagedFile::StagedFile(fs::path target) : target_(ThroughLinks(std::move(target))) {}

StagedFile::~StagedFile() {
    if (file_ >= 0) {
        ::close(static_cast<int>(file_));
    }
    if (!committed_ && !temporary_.empty()) {
        ::unlink(temporary_.c_str());
    }
    ReleaseLock(lock_);
}

bool StagedFile::Open(std::string& error) {
    const fs::path folder = FolderOf(target_);
    std::string pattern = folder / TemporaryPattern(target_);
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        error = Reason("cannot create a temporary file in", folder, errno);
        return false;
    }
    temporary_ = pattern;
    // Held until the file is renamed or removed, so that a later run cleaning
    // up after a killed one (RemoveStaleTemporaryFiles) leaves this one alone.
    // A second descriptor of the same open file keeps the lock past the close
    // in Finish, whose result is still checked.
    if (::flock(fd, LOCK_EX) == 0) {
        lock_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    }
    file_ = fd;
    return true;
}

bool StagedFile::Append(std::string_view bytes, std::string& error) {
    const int fd = static_cast<int>(file_);
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = fd < 0 ? -1 : ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = Reason("cannot write", target_, fd < 0 ? EBADF : n < 0 ? errno : EIO);
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

bool StagedFile::Finish(std::string& error) {
    const int fd = static_cast<int>(file_);
    file_ = -1;
    if (fd < 0) {
        error = Reason("cannot finish", target_, EBADF);
        return false;
    }
    if (::fchmod(fd, NewFileMode(target_)) != 0 || ::fsync(fd) != 0) {
        error = Reason("cannot finish", target_, errno);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        error = Reason("cannot close", target_, errno);
        return false;
    }
    return true;
}

void StagedFile::Committed() {
    committed_ = true;
    ReleaseLock(lock_);
    // Make the new name itself durable; a failure here leaves the file in place anyway.
    SyncFolder(FolderOf(target_));
}

bool StagedFile::Commit(std::string& error) {
    if (temporary_.empty()) {
        error = "nothing was written for " + target_.string();
        return false;
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error = Reason("cannot rename the new file to", target_, errno);
        return false;
    }
    Committed();
    return true;
}

bool StagedFile::CommitWithoutReplacing(std::string& error) {
    if (temporary_.empty()) {
        error = "nothing was written for " + target_.string();
        return false;
    }
    // link() never follows or replaces what holds the new name, unlike rename().
    if (::link(temporary_.c_str(), target_.c_str()) != 0) {
        error = Reason("cannot give the new file the name", target_, errno);
        return false;
    }
    ::unlink(temporary_.c_str());
    Committed();
    return true;
}

bool RenameDurably(const fs::path& from, const fs::path& to, std::string& error) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        error = Reason("cannot rename " + from.string() + " to", to, errno);
        return false;
    }
    SyncFolder(FolderOf(to));
    if (FolderOf(from) != FolderOf(to)) {
        SyncFolder(FolderOf(from));
    }
    return true;
}

bool ExchangeNamesDurably(const fs::path& first, const fs::path& second) {
    if (::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) != 0) {
        return false;
    }
    SyncFolder(FolderOf(first));
    if (FolderOf(first) != FolderOf(second)) {
        SyncFolder(FolderOf(second));
    }
    return true;
}

bool RemoveDurably(const fs::path& file, std::string& error) {
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
        error = Reason("cannot remove", file, errno);
        return false;
    }
    SyncFolder(FolderOf(file));
    return true;
}

bool CanReplaceFile(const fs::path& target) {
    if (target.empty()) {
        return false;
    }
    const fs::path real = ThroughLinks(target);
    const fs::path folder = FolderOf(real);
    std::error_code error;
    if (!fs::is_directory(folder, error) || ::access(folder.c_str(), W_OK | X_OK) != 0) {
        return false;
    }
    const fs::file_status status = fs::symlink_status(real, error);
    if (!fs::exists(status)) {
        return true;
    }
    if (!fs::is_regular_file(status)) {
        return false;
    }
    const int fd = ::open(real.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

bool IsReadOnlyFile(const fs::path& target) {
    struct stat info {};
    return !target.empty() && ::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           (info.st_mode & S_IWUSR) == 0;
}

#endif  // _WIN32

bool StagedFile::Write(const std::string& bytes, std::string& error) {
    return Open(error) && Append(bytes, error) && Finish(error);
}

bool WriteFileAtomically(const fs::path& target, const std::string& bytes, std::string& error) {
    StagedFile file(target);
    return file.Write(bytes, error) && file.Commit(error);
}

#ifndef _WIN32
bool CopyFileWithoutOverwriting(const fs::path& from, const fs::path& to, std::string& error) {
    // Checked first so that a backup already in place costs no read of the
    // source; the commit checks again.
    struct stat existing {};
    if (::lstat(to.c_str(), &existing) == 0) {
        error = Reason("will not replace", to, EEXIST);
        return false;
    }
    std::string bytes;
    if (!ReadWholeFile(from, bytes, error)) {
        return false;
    }
    StagedFile copy(to);
    return copy.Write(bytes, error) && copy.CommitWithoutReplacing(error);
}

void RemoveStaleTemporaryFiles(const fs::path& target) {
    const fs::path real = ThroughLinks(target);
    const fs::path folder = FolderOf(real);
    const std::string name = real.filename().string();
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path entry = it->path();
        if (!IsTemporaryNameOf(entry.filename().string(), name)) {
            continue;
        }
        const int fd = ::open(entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // Only a file no writer holds, and still the one under that name.
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(entry.c_str(), &named) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            ::unlink(entry.c_str());
        }
        ::close(fd);
    }
}

#endif  // _WIN32

std::vector<fs::path> FindIgnoringCase(const fs::path& folder, const std::string& name) {
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end;
         !error && it != end; it.increment(error)) {
        std::string entry = it->path().filename().string();
        if (EqualsIgnoringAsciiCase(entry, name)) {
            found.push_back(folder / entry);
        }
    }
    std::stable_partition(found.begin(), found.end(),
                          [&name](const fs::path& p) { return p.filename() == name; });
    std::sort(found.begin() + (found.empty() || found[0].filename() != name ? 0 : 1), found.end());
    return found;
}
