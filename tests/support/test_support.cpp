/*
 * Gives the tests throwaway folders, whole-file reading and writing, and guards for process-wide
 * state. A static object first points the user's data and settings folders into the build tree.
 * The guards for the current folder, the environment and the message presenter save the old state
 * when built and restore it when destroyed, so nested ones must end in reverse order. Reading and
 * writing throw with the system's error text, so a failure cannot pass as an empty or shortened
 * file.
 */
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "core/text.h"

namespace fs = std::filesystem;
using testing_support::ToolCopiesBelow;

namespace {

// No test may reach the data or the settings of the person running it: what
// the programs and the code under test keep there lands in the build tree
// instead. Tests of those folders name their own. The settings are the test
// program's own, and go with it: windows remember their sizes and choices
// there, and test programs running side by side must not see each other's.
struct UserFoldersKeptAway {
    UserFoldersKeptAway()
        : settings(VELMORA_BIN_DIR "/../test-home/config/" + std::to_string(::getpid())) {
        ::setenv("XDG_DATA_HOME", VELMORA_BIN_DIR "/../test-home/data", 1);
        ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
    }
    // Runs when the process exits normally. A child forked by a test must therefore leave by
    // _exit, or it would delete the settings its parent still uses.
    ~UserFoldersKeptAway() {
        std::error_code error;
        fs::remove_all(settings, error);
    }
    fs::path settings;
} kUserFoldersKeptAway;

}  // namespace

namespace testing_support {

unsigned FileMode(const fs::path& path) {
    struct stat entry {};
    // Links are followed, and the mask keeps the setuid, setgid and sticky bits. A result of 0 can
    // mean a missing path as well as a file without any rights.
    return ::stat(path.c_str(), &entry) == 0 ? entry.st_mode & 07777 : 0;
}

std::string PathWith(const fs::path& first) {
    const char* value = std::getenv("PATH");
    return first.string() + ":" + (value ? value : "/bin:/usr/bin");
}

TempDir::TempDir() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate =
            fs::temp_directory_path() /
            ("velmora-test-" + std::to_string(getpid()) + "-" + std::to_string(random()));
        std::error_code error;
        // For a folder that already exists this returns false, so a name in use leads to another
        // try instead of a shared folder.
        if (fs::create_directory(candidate, error)) {
            // Resolved, so that the path equals what the system reports as the current folder even
            // when the temporary folder lies behind a link.
            path_ = fs::canonical(candidate);
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code error;
    // Tests may leave read-only folders behind; give them back their rights first.
    for (auto it = fs::recursive_directory_iterator(path_, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // A folder gets its rights when it is visited, before the next increment descends into it.
        // Links are left out because changing their rights would change a target that may lie
        // outside.
        if (it->is_directory(error) && !it->is_symlink(error)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
    }
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(path_, error);
}

namespace {

[[noreturn]] void Fail(const std::string& what, const fs::path& path) {
    // The reason comes from errno, so callers must not let another call overwrite it on the way
    // here.
    throw std::runtime_error("cannot " + what + " " + path.string() + ": " + std::strerror(errno));
}

}  // namespace

// Through the file descriptor, so that a write the disk refuses, which may only
// show at the close, fails the test that wrote it.
void WriteFile(const fs::path& path, const std::string& bytes) {
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path());
    }
    // Closed on exec, so programs started meanwhile do not inherit the descriptor.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        Fail("open", path);
    }
    // A write may take only a part. If the first of 10 bytes' writes takes 4, the next starts at
    // byte 4 with 6 left.
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write that takes nothing sets no errno, so it is reported as a full disk. The
            // value is kept aside because close may change errno.
            const int error = n < 0 ? errno : ENOSPC;
            close(fd);
            errno = error;
            Fail("write", path);
        }
        done += static_cast<size_t>(n);
    }
    if (close(fd) != 0) {
        Fail("write", path);
    }
}

std::string ReadFile(const fs::path& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Fail("read", path);
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        // A folder can be opened for reading but fails here, so it throws instead of passing for
        // an empty file.
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const int error = errno;
            close(fd);
            errno = error;
            Fail("read", path);
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return bytes;
}

// The old folder is noted before the change. The current folder belongs to the whole process, so
// other threads see the change too.
ScopedCurrentDir::ScopedCurrentDir(const fs::path& folder) : previous_(fs::current_path()) {
    fs::current_path(folder);
}

ScopedCurrentDir::~ScopedCurrentDir() {
    std::error_code error;
    // The old folder may be gone by now; the error is dropped because a destructor must not throw.
    fs::current_path(previous_, error);
}

ScopedEnv::ScopedEnv(const std::string& name, const std::optional<std::string>& value)
    : name_(name) {
    // Stays unset when the variable did not exist, which the destructor needs to tell that from a
    // variable set to an empty text.
    if (const char* old = std::getenv(name.c_str())) {
        previous_ = old;
    }
    if (value) {
        setenv(name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
}

ScopedEnv::~ScopedEnv() {
    if (previous_) {
        setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

// The presenter registers its own address, so it has to stay where it is until the destructor puts
// the previous one back.
RecordingPresenter::RecordingPresenter() : previous_(InstallMessagePresenter(this)) {}

RecordingPresenter::~RecordingPresenter() {
    InstallMessagePresenter(previous_);
}

void RecordingPresenter::ShowMessage(const std::string& text, const std::string& caption,
                                     MessageIcon icon) {
    messages.push_back({text, caption, icon});
}

std::string FileFingerprint(const fs::path& path) {
    std::error_code error;
    // The link itself is looked at, not its target, so a link to nothing is not "(missing)";
    // ReadFile throws for it.
    if (!fs::exists(fs::symlink_status(path, error))) {
        return "(missing)";
    }
    const std::string bytes = ReadFile(path);
    // FNV-1a of 64 bits: each byte is mixed in first and multiplied afterwards, wrapping at 2^64.
    // An empty file gives "0 bytes, FNV-1a cbf29ce484222325".
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char byte : bytes) {
        hash = (hash ^ byte) * 0x100000001b3ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::to_string(bytes.size()) + " bytes, FNV-1a " + hex;
}

std::vector<std::string> TextLines(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    LineReader reader(in);
    for (std::string line; reader.Next(line);) {
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::filesystem::path> ToolCopiesBelow(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> copies;
    std::error_code error;
    // A folder that is missing or cannot be read ends the search with what was found so far, not
    // with an exception.
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().filename().string().starts_with("qor")) {
            copies.push_back(it->path());
        }
    }
    return copies;
}

std::map<std::string, size_t> CountDestinations(const std::filesystem::path& flightPlans) {
    std::map<std::string, size_t> counts;
    for (const std::string& line : TextLines(ReadFile(flightPlans))) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, ',');) {
            fields.push_back(field);
        }
        // Destinations stand in fields 10, 16, 22 and so on, counted from 0. A line of 18 fields
        // adds two, those at 10 and 16; a line of ten fields or fewer adds none.
        for (size_t i = 10; i < fields.size(); i += 6) {
            ++counts[fields[i]];
        }
    }
    return counts;
}

}  // namespace testing_support
