#include "simulator/working_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "simulator/file_io.h"

namespace fs = std::filesystem;

fs::path DefaultWorkingFolder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
        return fs::path(data) / "velmora";
    }
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : "") / ".local" / "share" / "velmora";
}

fs::path DefaultRuleFolder() {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        return {};
    }
    return executable.parent_path().parent_path() / "share" / "velmora";
}

bool SeedWorkingFolder(const fs::path& folder, const fs::path& defaults, std::string& error) {
    // Folder by folder from the top, so that each one made is made owner-only
    // at once rather than opened up by the umask and closed afterwards.
    fs::path made;
    for (const fs::path& part : folder) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot make " + made.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    std::error_code status;
    if (!fs::is_directory(folder, status)) {
        error = "cannot make " + folder.string() + ": " + std::strerror(ENOTDIR);
        return false;
    }
    // Without a folder of defaults (no /proc to find the executable by) there
    // is nothing to copy; a bare name would be looked for where it started.
    if (defaults.empty()) {
        return true;
    }
    for (const char* name : kDefaultRuleFiles) {
        struct stat existing {};
        if (::lstat((folder / name).c_str(), &existing) == 0 ||
            !fs::is_regular_file(defaults / name, status)) {
            continue;
        }
        if (!CopyFileWithoutOverwriting(defaults / name, folder / name, error)) {
            return false;
        }
    }
    return true;
}

bool HoldsRuleFiles(const fs::path& folder) {
    struct stat entry {};
    return ::lstat((folder / "air_class.cfg").c_str(), &entry) == 0;
}

fs::path AbsoluteFolder(const fs::path& folder) {
    std::error_code error;
    fs::path absolute = fs::absolute(folder, error);
    if (error) {
        absolute = folder;
    }
    absolute = absolute.lexically_normal();
    // "/a/b/" and "/a/b" are one folder; shown and remembered as the second.
    if (!absolute.has_filename() && absolute.has_relative_path()) {
        absolute = absolute.parent_path();
    }
    return absolute;
}

void UseWinePrefix(const fs::path& prefix) {
    ::setenv("WINEPREFIX", AbsoluteFolder(prefix).c_str(), 1);
}
