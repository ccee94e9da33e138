#include "simulator/file_io.h"

#include "simulator/ascii_text.h"

#ifndef _WIN32
#include <fcntl.h>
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

}  // namespace

StagedFile::StagedFile(fs::path target) : target_(ThroughLinks(std::move(target))) {}

StagedFile::~StagedFile() {
    if (!committed_ && !temporary_.empty()) {
        ::unlink(temporary_.c_str());
    }
}

bool StagedFile::Write(const std::string& bytes, std::string& error) {
    fs::path folder = target_.parent_path();
    std::string pattern =
        (folder.empty() ? fs::path(".") : folder) / ("." + target_.filename().string() + ".XXXXXX");
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        error = Reason("cannot create a temporary file in", folder.empty() ? "." : folder, errno);
        return false;
    }
    temporary_ = pattern;
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = Reason("cannot write", temporary_, n < 0 ? errno : EIO);
            ::close(fd);
            return false;
        }
        written += static_cast<size_t>(n);
    }
    if (::fchmod(fd, NewFileMode(target_)) != 0 || ::fsync(fd) != 0) {
        error = Reason("cannot finish", temporary_, errno);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        error = Reason("cannot close", temporary_, errno);
        return false;
    }
    return true;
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
    committed_ = true;
    // Make the rename itself durable; a failure here leaves the file in place anyway.
    fs::path folder = target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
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
    committed_ = true;
    fs::path folder = target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

#endif  // _WIN32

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
