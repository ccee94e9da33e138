/*
 * Settles where the program keeps its data and finds its supplied rule files, makes the working
 * folder and fills it, and points Wine at a prefix through the environment.
 */
#include "simulator/working_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "simulator/working_folder_internal.h"

namespace fs = std::filesystem;

fs::path DefaultWorkingFolder() {
    // A relative or empty XDG_DATA_HOME is passed over in favour of HOME.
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
    // Two levels up from the program: /usr/bin/x leads to /usr/share/velmora. An unreadable link
    // gives an empty path instead.
    return executable.parent_path().parent_path() / "share" / "velmora";
}

bool SeedWorkingFolder(const fs::path& folder, const fs::path& defaults, std::string& error) {
    // Folder by folder from the top, so that each one made is made owner-only
    // at once rather than opened up by the umask and closed afterwards.
    fs::path made;
    for (const fs::path& part : folder) {
        made /= part;
        // Folders that exist already, "/" among them, report EEXIST and keep their mode.
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot make " + made.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    std::error_code status;
    // EEXIST is also what mkdir reports for a plain file of that name, so the last part is checked
    // to be a folder.
    if (!fs::is_directory(folder, status)) {
        error = "cannot make " + folder.string() + ": " + std::strerror(ENOTDIR);
        return false;
    }
    return CopyMissingRuleFiles(folder, defaults, error);
}

// Replaces any inherited WINEPREFIX. Programs started afterwards inherit the new value, so this
// has to come before Wine is run.
void UseWinePrefix(const fs::path& prefix) {
    ::setenv("WINEPREFIX", AbsoluteFolder(prefix).c_str(), 1);
}
